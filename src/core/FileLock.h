// An exclusive lock on a file, held by the operating system: when the holder exits or crashes
// the lock goes with it, so a dead copy of the program can never leave the next one locked out.
#pragma once

#include <QString>

#include <chrono>

namespace quorvane {

class FileLock {
  public:
    // path: the lock file, created when missing and left in place afterwards (removing it would
    // let two processes lock two different files of the same name).
    explicit FileLock(QString path) : m_path(std::move(path)) {}
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits at most `timeout` for the lock; false when it could not be had.
    bool tryLock(std::chrono::milliseconds timeout);
    bool isLocked() const { return m_locked; }
    void unlock();

  private:
    QString m_path;
    bool m_locked = false;
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
};

}  // namespace quorvane
