// Whole programs signed in to the real quorvane-master on loopback, each with its own folder in
// the sandbox, for tests that follow a room from one program to another.
#pragma once

#include "core/Timing.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/RoomsList.h"
#include "shell/Program.h"
#include "support/MasterProcess.h"
#include "support/TestSupport.h"

#include <QDir>

#include <functional>
#include <memory>
#include <vector>

namespace quorvane::testing {

class RealMasterProgramsTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The listing refresh must find a newcomer's row even on a busy machine: it waits
        // long enough here for the newcomer's first line to be read first.
        timing::setTimeScaleForTests(0.2);
        if (!m_master.start()) {
            GTEST_SKIP() << "quorvane-master is not built";
        }
    }
    void TearDown() override {
        m_programs.clear();
        timing::setTimeScaleForTests(1.0);
    }

    // A program in "<sandbox>/<nickname>", signed in under that nickname. beforeStart sets up
    // its configuration before its first window shows.
    Program& startProgram(const QString& nickname,
                          const std::function<void(Program&)>& beforeStart = {}) {
        const QString folder = sandboxPath(nickname);
        QDir().mkpath(folder);
        LobbyOptions lobby;
        lobby.masterAddress = QStringLiteral("127.0.0.1");
        lobby.masterPort = m_master.port();
        lobby.applicationsFolder = QDir(folder).filePath(QStringLiteral("applications"));
        lobby.mimeAppsPath = QDir(folder).filePath(QStringLiteral("mimeapps.list"));
        m_programs.push_back(std::make_unique<Program>(
            ProgramOptions{QDir(folder).filePath(QStringLiteral("quorv.cfg")), {}, {}}, lobby,
            m_dialogs));
        Program& program = *m_programs.back();
        if (beforeStart) {
            beforeStart(program);
        }
        program.start();
        program.networkingWindow().nicknameField().userEdit(nickname);
        program.lobby().pressConnect();
        EXPECT_TRUE(waitUntil([&] { return program.lobby().isConnected(); }));
        return program;
    }

    // The row of the room in the program's rooms list, or an empty list.
    static QStringList roomRow(Program& program, const QString& roomName) {
        const Table& rooms = program.lobby().rooms();
        for (int row = 0; row < rooms.rowCount(); ++row) {
            if (rooms.cell(row, kRoomNameColumn) == roomName) {
                return rooms.row(row);
            }
        }
        return {};
    }

    MasterProcess m_master;
    ScriptedDialogs m_dialogs;
    std::vector<std::unique_ptr<Program>> m_programs;
};

}  // namespace quorvane::testing
