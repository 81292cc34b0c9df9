// A host and a member on one machine: each with its own configuration and user-map folder, the
// host's settings rows and room log, and the member's; plus helpers to speak the map transfer
// by hand.
#pragma once

#include "support/TestSupport.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/Timing.h"
#include "elements/MessageLog.h"
#include "maptransfer/MapTransferProtocol.h"
#include "net/LineCodec.h"

#include <QTcpSocket>

#include <memory>

namespace quorvane::testing {

// Waits and limits run twenty times faster: a 5000 ms wait takes 250 ms, the 30 s limits 1.5 s.
inline constexpr double kMapTimeScale = 0.05;

inline RoomSettings roomSettings(const QString& game, const QString& map) {
    return {{QStringLiteral("Game"), game},
            {QStringLiteral("Source Port"), QStringLiteral("hDuke")},
            {QStringLiteral("Map"), map}};
}

inline QByteArray patternedBytes(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

class MapTransferTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        timing::setTimeScaleForTests(kMapTimeScale);
        ASSERT_TRUE(QDir(sandboxPath()).mkpath(QStringLiteral("host")));
        ASSERT_TRUE(QDir(sandboxPath()).mkpath(QStringLiteral("member")));
        m_hostConfig = std::make_unique<ConfigStore>(sandboxPath(QStringLiteral("host.cfg")));
        m_memberConfig = std::make_unique<ConfigStore>(sandboxPath(QStringLiteral("member.cfg")));
        for (const QString& key :
             {QStringLiteral("Duke3d Usermaps Path"), QStringLiteral("Blood Usermaps Path")}) {
            ASSERT_TRUE(m_hostConfig->writeText(configsection::kUsermaps, key,
                                                sandboxPath(QStringLiteral("host"))));
            ASSERT_TRUE(m_memberConfig->writeText(configsection::kUsermaps, key,
                                                  sandboxPath(QStringLiteral("member"))));
        }
    }
    void TearDown() override { timing::setTimeScaleForTests(1.0); }

    QString hostMap(const QString& name, const QByteArray& content) const {
        return writeFile(QStringLiteral("host/") + name, content);
    }
    // Every entry of the member's user-map folder, hidden ones included.
    QStringList memberFolderEntries() const {
        return QDir(sandboxPath(QStringLiteral("member")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<ConfigStore> m_hostConfig;
    std::unique_ptr<ConfigStore> m_memberConfig;
    RoomSettings m_hostSettings;
    RoomSettings m_memberSettings;
    MessageLog m_hostLog;
    MessageLog m_memberLog;
};

// A member spoken for by hand: connects, sends what it is told and keeps everything it receives.
class RawMember : public QObject {
  public:
    // from: the loopback address it connects from, to stand for another machine.
    explicit RawMember(quint16 port, const QString& from = QStringLiteral("127.0.0.1")) {
        QObject::connect(&socket, &QTcpSocket::readyRead, this,
                         [this] { received += socket.readAll(); });
        socket.bind(QHostAddress(from));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    bool waitConnected() {
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void sendLine(const QString& line) {
        const std::string wire = net::encodeLine(line.toStdString());
        socket.write(wire.data(), static_cast<qint64>(wire.size()));
    }
    bool closedByHost() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

}  // namespace quorvane::testing
