// A program on a temporary configuration file with its main window's view, for the view tests.
#pragma once

#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"
#include "views/MainWindowView.h"

#include <memory>

namespace quorvane::testing {

class MainWindowViewFixture : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        m_program = std::make_unique<Program>(
            ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, m_dialogs);
        m_view = std::make_unique<MainWindowView>(m_program->mainWindow(), m_program->lobby());
    }

    ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<MainWindowView> m_view;
};

}  // namespace quorvane::testing
