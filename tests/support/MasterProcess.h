// The real quorvane-master as a child process on a free loopback port, for tests that put whole
// programs in front of it. A test binary that uses it is given QUORVANE_BINARY_DIR.
#pragma once

#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace quorvane::testing {

class MasterProcess {
  public:
    // False when the server is not built or never said where it listens. listenAddress: a
    // loopback address of the test's choice; extraArguments: more options for the server.
    bool start(const QString& listenAddress = QStringLiteral("127.0.0.1"),
               const QStringList& extraArguments = {}) {
        const QString binary = QStringLiteral(QUORVANE_BINARY_DIR "/quorvane-master");
        if (!QFileInfo(binary).isExecutable()) {
            return false;
        }
        m_process.setProgram(binary);
        // No control socket: tests run side by side, and none of them needs one.
        m_process.setArguments(QStringList{QStringLiteral("--listen"), listenAddress,
                                           QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--control"), QStringLiteral("off")} +
                               extraArguments);
        m_process.start();
        static const QRegularExpression kPort(QStringLiteral("listening on port (\\d+)"));
        const bool found = waitUntil([&] { return kPort.match(output()).hasMatch(); });
        if (found) {
            m_port = static_cast<quint16>(kPort.match(m_output).captured(1).toUInt());
        }
        return found;
    }
    // Everything the server has logged so far.
    const QString& output() {
        m_output += QString::fromUtf8(m_process.readAllStandardError());
        return m_output;
    }
    ~MasterProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();  // our own child, by its handle
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }
    quint16 port() const { return m_port; }

  private:
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
};

}  // namespace quorvane::testing
