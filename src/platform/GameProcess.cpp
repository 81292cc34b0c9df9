#include "platform/GameProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quorvane::platform {

namespace {

// How often a running game is looked at; its end shows in the room within this time.
constexpr int kEndPollMilliseconds = 50;

#ifndef Q_OS_WIN
// A game whose parent is gone may linger as a zombie when nobody reaps it; it has ended all the
// same.
bool isZombie(qint64 processId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (name) S ...": the name may hold anything, so read the state after its last ")".
    const QByteArray line = stat.readLine();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) {
        return false;
    }
    const char state = line.at(close + 2);
    return state == 'Z' || state == 'X';
}
#endif

}  // namespace

QStringList splitGameParameters(const QString& parameters) {
    return parameters.split(u' ', Qt::SkipEmptyParts);
}

GameCommand gameCommand(const QString& executablePath, const QString& parameters,
                        const QString& winePath) {
    GameCommand command;
    command.program = executablePath;
    command.arguments = splitGameParameters(parameters);
#ifndef Q_OS_WIN
    if (executablePath.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        if (winePath.isEmpty()) {
            command.failure = QStringLiteral(
                                  "\"%1\" is a Windows program: starting it needs wine, and wine "
                                  "was not found.")
                                  .arg(QDir::toNativeSeparators(executablePath));
            return command;
        }
        command.arguments.prepend(executablePath);
        command.program = winePath;
    }
#else
    Q_UNUSED(winePath);
#endif
    return command;
}

GameProcess::GameProcess(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kEndPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &GameProcess::checkEnded);
}

GameProcess::~GameProcess() {
    stopWatching();
}

GameStart GameProcess::start(const QString& executablePath, const QString& parameters,
                             const QString& gameFolder) {
    GameStart result;
    if (isRunning()) {
        result.failure = QStringLiteral("A game started from here is still running.");
        return result;
    }
    const QString shownPath = QDir::toNativeSeparators(executablePath);
    if (executablePath.isEmpty()) {
        result.failure = QStringLiteral("No game executable is configured.");
        return result;
    }
    if (!QFileInfo(executablePath).isFile()) {
        result.failure = QStringLiteral("The game \"%1\" does not exist.").arg(shownPath);
        return result;
    }
    if (!QFileInfo(gameFolder).isDir()) {
        result.failure = QStringLiteral("The game folder \"%1\" does not exist.")
                             .arg(QDir::toNativeSeparators(gameFolder));
        return result;
    }
    const GameCommand command = gameCommand(executablePath, parameters,
                                            QStandardPaths::findExecutable(QStringLiteral("wine")));
    if (!command.failure.isEmpty()) {
        result.failure = command.failure;
        return result;
    }

    QProcess process;
    process.setProgram(command.program);
#ifdef Q_OS_WIN
    // The game parses its own command line, as it would from the desktop shell.
    process.setNativeArguments(parameters);
#else
    process.setArguments(command.arguments);
#endif
    process.setWorkingDirectory(gameFolder);
    qint64 processId = 0;
    if (!process.startDetached(&processId) || processId <= 0) {
        result.failure =
            QStringLiteral("Could not start \"%1\": %2").arg(shownPath, process.errorString());
        return result;
    }
    result.processId = processId;
    watch(processId);
    return result;
}

void GameProcess::watch(qint64 processId) {
    m_processId = processId;
#ifdef Q_OS_WIN
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    m_handle = handle ? reinterpret_cast<qintptr>(handle) : -1;
#elif defined(SYS_pidfd_open)
    // A pidfd cannot be fooled by the number being reused once the game is gone.
    const long fd = syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0);
    m_handle = fd >= 0 ? static_cast<qintptr>(fd) : -1;
#endif
    m_poll.start();
}

bool GameProcess::hasEnded() const {
#ifdef Q_OS_WIN
    if (m_handle != -1) {
        return WaitForSingleObject(reinterpret_cast<HANDLE>(m_handle), 0) == WAIT_OBJECT_0;
    }
    return true;  // a process we cannot open is one we cannot wait for
#else
    if (m_handle != -1) {
        pollfd readable{static_cast<int>(m_handle), POLLIN, 0};
        return ::poll(&readable, 1, 0) > 0;
    }
    if (::kill(static_cast<pid_t>(m_processId), 0) != 0) {
        return errno == ESRCH;  // EPERM: it exists but is not ours to signal
    }
    return isZombie(m_processId);
#endif
}

void GameProcess::checkEnded() {
    if (!isRunning() || !hasEnded()) {
        return;
    }
    stopWatching();
    Q_EMIT finished();
}

void GameProcess::stopWatching() {
    m_poll.stop();
    if (m_handle != -1) {
#ifdef Q_OS_WIN
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
#else
        ::close(static_cast<int>(m_handle));
#endif
        m_handle = -1;
    }
    m_processId = 0;
}

}  // namespace quorvane::platform
