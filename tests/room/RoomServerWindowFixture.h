// A whole program signed in to the scripted master server, hosting rooms through the real
// create-room window, with scripted members joining the room server window's listener.
#pragma once

#include "core/Timing.h"
#include "fakes/ScriptedRoomMember.h"
#include "room/CreateRoomFixture.h"
#include "room/RoomServerWindow.h"

#include <QHostAddress>
#include <QTcpServer>

#include <memory>

namespace quorvane::testing {

inline quint16 freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

class RoomServerWindowFixture : public CreateRoomFixture {
  protected:
    void SetUp() override {
        CreateRoomFixture::SetUp();
        // The listing refresh must find a newcomer's row even on a busy machine: it waits
        // long enough here for the newcomer's first line to be read first.
        timing::setTimeScaleForTests(0.2);
        m_program->networkingWindow().nicknameField().userEdit(QStringLiteral("Host"));
        host().setMapFilePort(0);  // any free port
        // The test database: the room logs say nothing of a missing one.
        host().pings().setCountryDatabaseCandidates({QStringLiteral(QUORVANE_TEST_COUNTRIES)});
    }
    void TearDown() override {
        m_members.clear();
        m_program.reset();
        timing::setTimeScaleForTests(1.0);
    }

    RoomServerWindow& host() { return m_program->roomServerWindow(); }

    // Signs in and forgets the sign-in lines, so that the master's lines are the room's alone.
    void signIn() {
        connectLobby();
        ASSERT_TRUE(m_master.waitForLines(2));
        m_master.clearLines();
    }

    // Creates a room of kind named "Night" on a free room port; setUp fills in the rest.
    void createRoom(RoomKind kind, const std::function<void(CreateRoomWindow&)>& setUp = {}) {
        // The set-ups are written once: the file also keeps what closed rooms saved.
        if (!m_setupsWritten) {
            writeCompleteSetups();
            m_setupsWritten = true;
        }
        window().chooseCreateRoom(kind);
        ASSERT_TRUE(window().isShown());
        window().roomName().userEdit(QStringLiteral("Night"));
        if (setUp) {
            setUp(window());
        }
        m_roomPort = freeTcpPort();
        m_program->networkingWindow().roomPortField().setText(QString::number(m_roomPort));
        window().pressCreateRoom();
        ASSERT_TRUE(host().isShown());
    }

    // A member that introduces itself as a room window does.
    ScriptedRoomMember& join(const QString& nickname) {
        m_members.push_back(std::make_unique<ScriptedRoomMember>());
        ScriptedRoomMember& member = *m_members.back();
        EXPECT_TRUE(member.connectTo(
            m_roomPort,
            {QStringLiteral("AddUserToList~%1~Linux 64 bit ~10.0.0.2~23513").arg(nickname),
             QStringLiteral("ClientRequestsRemotePort")}));
        return member;
    }

    // What the master server has received about the room, in order: the lobby's own lines
    // (the rooms-list requests) left out.
    QStringList roomLines() const {
        QStringList lines;
        for (const QString& line : m_master.lines()) {
            const QString keyword = line.section(QLatin1Char('~'), 0, 0);
            if (keyword == QLatin1String("AdvertiseRoom") ||
                keyword == QLatin1String("StopAdvertisingRoom") ||
                keyword == QLatin1String("ClientRequestRemoteIP")) {
                lines.append(line);
            }
        }
        return lines;
    }
    bool waitForRoomLines(int count) {
        return waitUntil([&] { return roomLines().size() >= count; });
    }
    // Waits until the master server has received the line.
    bool masterGot(const QString& line) {
        return waitUntil([&] { return m_master.lines().contains(line); });
    }

    QString advertised(const QString& players) const {
        return QStringLiteral("AdvertiseRoom~Host~0~%1~Night~Duke Nukem 3D~hDuke~%2~None~%3~%4~No~")
            .arg(m_roomPort)
            .arg(players, CreateRoomWindow::gameTypesFor(RoomKind::hDuke).first(),
                 CreateRoomWindow::skills().at(m_defaultSkill));
    }

    QStringList settingsValues() {
        QStringList values;
        for (int row = 0; row < host().settingsList().rowCount(); ++row) {
            values.append(host().settingsList().cell(row, 1));
        }
        return values;
    }

    quint16 m_roomPort = 0;
    int m_defaultSkill = 0;
    bool m_setupsWritten = false;
    std::vector<std::unique_ptr<ScriptedRoomMember>> m_members;
};

}  // namespace quorvane::testing
