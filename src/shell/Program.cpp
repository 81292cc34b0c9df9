#include "shell/Program.h"

namespace quorvane {

Program::Program(ProgramOptions options, Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_dialogs(dialogs),
      m_config(m_options.configPath),
      m_mainWindow(m_config, m_dialogs,
                   {m_lobby, m_networkingWindow, m_sourcePortsWindow, m_roomServerWindow},
                   m_options.workingFolder) {
    connect(&m_mainWindow, &MainWindow::quitRequested, this, &Program::quitRequested);
}

void Program::start() {
    m_mainWindow.show();
}

}  // namespace quorvane
