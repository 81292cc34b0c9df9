// A whole program over a temporary configuration file, for the create-room window: its checks
// read the Source Ports settings, and it locks and restores the main window's controls. The
// fixture writes a complete set-up for each kind of room (an executable file and a user-map
// folder in the sandbox) that a test can then spoil.
#pragma once

#include "room/CreateRoomWindow.h"
#include "settings/SettingsFixture.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

namespace quorvane::testing {

// What a source port's set-up holds; by default it is complete.
struct CreateRoomSetup {
    bool enabled = true;
    bool pathSet = true;
    bool folderSet = true;
    bool executableExists = true;
    bool folderExists = true;
};

class CreateRoomFixture : public SettingsFixture {
  protected:
    using Setup = CreateRoomSetup;

    CreateRoomWindow& window() { return m_program->createRoomWindow(); }

    QString dukeMaps() const { return sandboxPath(QStringLiteral("duke-maps")); }
    QString bloodMaps() const { return sandboxPath(QStringLiteral("blood-maps")); }

    // The configuration of one source port (and the folder of its game) as setup says.
    void writeSetup(RoomKind kind, Setup setup = {}) {
        struct Keys {
            const char* port;
            const char* executable;
            const char* folderKey;
        };
        const Keys keys = kind == RoomKind::hDuke   ? Keys{"hDuke", "hduke", "Duke3d"}
                          : kind == RoomKind::OldMP ? Keys{"NetDuke32", "netduke32", "Duke3d"}
                                                    : Keys{"nBlood", "nblood", "Blood"};
        const QString executable = sandboxPath(QString::fromLatin1(keys.executable));
        const QString folder = kind == RoomKind::NBlood ? bloodMaps() : dukeMaps();
        if (setup.executableExists) {
            writeFile(QString::fromLatin1(keys.executable), "#!/bin/sh\n");
        }
        if (setup.folderExists) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        QByteArray config = "[GamePath]\n";
        config += QByteArray(keys.port) + " Checkbox = " + (setup.enabled ? "1" : "0") + "\n";
        config += QByteArray(keys.port) +
                  " Path = " + (setup.pathSet ? executable.toUtf8() : QByteArray()) + "\n";
        config += "[Usermaps Directorys]\n";
        config += QByteArray(keys.folderKey) +
                  " Usermaps Path = " + (setup.folderSet ? folder.toUtf8() : QByteArray()) + "\n";
        writeConfig(config);
    }

    // A complete set-up of all three kinds.
    void writeCompleteSetups() {
        QByteArray config;
        for (RoomKind each : {RoomKind::hDuke, RoomKind::OldMP, RoomKind::NBlood}) {
            writeSetup(each);
            config += readFile(QStringLiteral("quorv.cfg"));
        }
        writeConfig(config);  // repeated sections are read as one
    }

    // Sets every kind up and opens the window for kind.
    void open(RoomKind kind) {
        writeCompleteSetups();
        // "Create room" opens the room server window, which listens on the room port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        m_program->networkingWindow().roomPortField().setText(QString::number(probe.serverPort()));
        m_program->roomServerWindow().setMapFilePort(0);  // any free port
        window().chooseCreateRoom(kind);
        ASSERT_TRUE(window().isShown());
    }

    void closeByCloseBox() { ASSERT_TRUE(window().reportCloseRequested()); }
};

}  // namespace quorvane::testing
