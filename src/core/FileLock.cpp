/*
 * Implements the lock once for Windows with LockFileEx and once for other systems with flock.
 * tryLock opens the lock file, creating it if needed, then tries a non-blocking exclusive lock
 * every 5 ms until it gets the lock or the deadline passes. unlock closes the handle, which drops
 * the lock. A repeated tryLock while the lock is held returns true at once.
 */
#include "core/FileLock.h"

#include <QDeadlineTimer>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace quorvane {

namespace {
constexpr unsigned long kRetryMs = 5;
}

FileLock::~FileLock() {
    unlock();
}

#ifdef Q_OS_WIN

bool FileLock::tryLock(std::chrono::milliseconds timeout) {
    if (m_locked) {
        return true;
    }
    m_handle = CreateFileW(reinterpret_cast<const wchar_t*>(m_path.utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        m_handle = nullptr;
        return false;
    }
    QDeadlineTimer deadline(timeout);
    while (true) {
        OVERLAPPED overlapped = {};
        // The call locks one byte at offset 0 and fails immediately when the byte is taken, so the
        // loop does the waiting and can keep to the deadline.
        if (LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &overlapped)) {
            m_locked = true;
            return true;
        }
        // The deadline is checked only after an attempt, so a zero timeout still tries once.
        if (deadline.hasExpired()) {
            CloseHandle(m_handle);
            m_handle = nullptr;
            return false;
        }
        QThread::msleep(kRetryMs);
    }
}

void FileLock::unlock() {
    if (m_handle != nullptr) {
        CloseHandle(m_handle);  // releases the lock too
        m_handle = nullptr;
    }
    m_locked = false;
}

#else

bool FileLock::tryLock(std::chrono::milliseconds timeout) {
    if (m_locked) {
        return true;
    }
    // O_CLOEXEC keeps launched processes from inheriting the descriptor, which would keep the lock
    // held after this process closes its copy.
    m_descriptor = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_descriptor < 0) {
        return false;
    }
    QDeadlineTimer deadline(timeout);
    while (true) {
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return true;
        }
        // Any error other than "held by another" or "interrupted" will not clear by waiting, so
        // the wait ends at once.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        if (deadline.hasExpired()) {
            break;
        }
        QThread::msleep(kRetryMs);
    }
    ::close(m_descriptor);
    m_descriptor = -1;
    return false;
}

void FileLock::unlock() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);  // releases the lock too
        m_descriptor = -1;
    }
    m_locked = false;
}

#endif

}  // namespace quorvane
