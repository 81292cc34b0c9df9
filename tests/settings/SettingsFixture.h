// A whole program over a temporary configuration file, for the settings windows: they lock and
// restore the main window's controls, so they are tested among the real ones.
#pragma once

#include "fakes/FakeMasterServer.h"
#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <memory>

namespace quorvane::testing {

class SettingsFixture : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(m_master.listen());
        // Everything the program reaches is on loopback or in the sandbox.
        LobbyOptions lobby;
        lobby.masterAddress = QStringLiteral("127.0.0.1");
        lobby.masterPort = m_master.port();
        lobby.mapRepositoryUrl = QStringLiteral("http://127.0.0.1:1");
        lobby.websiteUrl = QStringLiteral("http://example.invalid");
        lobby.updaterFolder = sandboxPath();
        lobby.executablePath = sandboxPath(QStringLiteral("quorvane"));
        lobby.applicationsFolder = sandboxPath(QStringLiteral("applications"));
        lobby.mimeAppsPath = sandboxPath(QStringLiteral("mimeapps.list"));
        m_program =
            std::make_unique<Program>(ProgramOptions{configPath(), {}, {}}, lobby, m_dialogs);
    }

    // Signs the lobby in to the fake master server.
    void connectLobby() {
        m_program->start();
        m_program->lobby().pressConnect();
        ASSERT_TRUE(waitUntil([this] { return m_program->lobby().isConnected(); }));
    }

    QString configPath() const { return sandboxPath(QStringLiteral("quorv.cfg")); }
    QString configFile() const { return QString::fromUtf8(readFile(QStringLiteral("quorv.cfg"))); }
    void writeConfig(const QByteArray& content) const {
        writeFile(QStringLiteral("quorv.cfg"), content);
    }

    // Whether every control a settings window locks is enabled.
    QVector<bool> mainControlsEnabled() {
        QVector<bool> states;
        for (MenuEntry* menu : m_program->mainWindow().menuBar().entries()) {
            states.append(menu->isEnabled());
        }
        Lobby& lobby = m_program->lobby();
        states.append(lobby.sendButton().isEnabled());
        states.append(lobby.connectButton().isEnabled());
        states.append(lobby.chatEntry().isEnabled());
        return states;
    }
    // Action, Settings, View and Help, then Send, Connect and the chat entry.
    static QVector<bool> all(bool enabled) { return QVector<bool>(7, enabled); }

    FakeMasterServer m_master;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
};

}  // namespace quorvane::testing
