// Quorvane: the lobby and launcher.
#include "core/ProgramTitle.h"
#include "platform/UpnpPortMapper.h"
#include "shell/Program.h"
#include "views/ProgramView.h"
#include "views/QtDialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvane"));
    app.setApplicationDisplayName(QString::fromLatin1(quorvane::kProgramTitle));
    // The main window's closing steps decide when the program ends.
    app.setQuitOnLastWindowClosed(false);

    const QString folder = QCoreApplication::applicationDirPath();
    quorvane::ProgramOptions options;
    options.configPath =
        QDir(folder).filePath(QString::fromLatin1(quorvane::ConfigStore::kFileName));
    options.workingFolder = folder;
    options.arguments = app.arguments().mid(1);
    quorvane::platform::UpnpPortMapper portMapper;
    options.portMapper = &portMapper;

    quorvane::QtDialogs dialogs;
    quorvane::Program program(options, dialogs);
    quorvane::ProgramView view(program, dialogs);
    // exit(), not quit(): in Qt 6 quit() first closes every window, which would run the main
    // window's closing steps (saving its size) after "Quit" and the updater hand-over too.
    QObject::connect(
        &program, &quorvane::Program::quitRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    program.start();
    return app.exec();
}
