// A whole program over a temporary configuration file, for the settings windows: they lock and
// restore the main window's controls, so they are tested among the real ones.
#pragma once

#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <memory>

namespace quorvane::testing {

class SettingsFixture : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        m_program = std::make_unique<Program>(ProgramOptions{configPath(), {}, {}}, m_dialogs);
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
    static QVector<bool> all(bool enabled) { return QVector<bool>(6, enabled); }

    ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
};

}  // namespace quorvane::testing
