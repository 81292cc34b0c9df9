// Whole programs beside the fake master server on loopback, at the test time scale. What a
// program writes for the desktop (its link handler and the default-application list) lands in
// the sandbox, never in the user's own folders.
#pragma once

#include "core/Timing.h"
#include "fakes/FakeMasterServer.h"
#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

namespace quorvane::testing {

class FakeMasterProgramsTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        timing::setTimeScaleForTests(0.01);
        ASSERT_TRUE(m_master.listen());
    }
    void TearDown() override { timing::setTimeScaleForTests(1.0); }

    // Options that sign in to the fake master, with the desktop's files in `folder` of the
    // sandbox (the sandbox itself when empty), for a program installed in /opt/quorvane.
    LobbyOptions lobbyOptions(const QString& folder = {}) const {
        const QString prefix = folder.isEmpty() ? QString() : folder + u'/';
        LobbyOptions lobby;
        lobby.masterAddress = QStringLiteral("127.0.0.1");
        lobby.masterPort = m_master.port();
        lobby.executablePath = QStringLiteral("/opt/quorvane/quorvane");
        lobby.applicationsFolder = sandboxPath(prefix + QStringLiteral("applications"));
        lobby.mimeAppsPath = sandboxPath(prefix + QStringLiteral("mimeapps.list"));
        return lobby;
    }

    FakeMasterServer m_master;
    ScriptedDialogs m_dialogs;
};

}  // namespace quorvane::testing
