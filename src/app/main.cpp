// Quorvane: the lobby and launcher.
#include "core/BuildConfig.h"
#include "core/ConfigStore.h"
#include "core/LaunchArguments.h"
#include "core/ProgramFolder.h"
#include "core/ProgramTitle.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/UpnpPortMapper.h"
#include "shell/Program.h"
#include "shell/RunningCopy.h"
#include "views/ProgramView.h"
#include "views/QtDialogs.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHelpText =
    "Usage: quorvane [--master HOST[:PORT]] [--map-repository URL] [-url LINK]\n"
    "The lobby and launcher for online play of Build-engine games.\n"
    "\n"
    "  --master HOST[:PORT]    the master server to sign in to (port %u when not given)\n"
    "  --map-repository URL    the website user maps are downloaded from (http or https)\n"
    "  -url LINK               join the room a \"quorvex\" link names\n"
    "  --version               print the version and licence, and exit\n"
    "  --help                  this text\n"
    "\n"
    "Without the options, the keys \"Master Server\" and \"Map Repository\" of the section\n"
    "[Servers] in quorv.cfg choose them, and without those the addresses the program was\n"
    "built with.\n"
    "\n"
    "Settings are kept in \"quorv.cfg\" beside the executable when it runs from a folder of\n"
    "its own that can be written; an installed program keeps them in the user's configuration\n"
    "folder (~/.config/Quorvane).\n";

constexpr const char* kLicenceText =
    "Copyright (C) 2026 the Quorvane developers.\n"
    "Licence GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so they work without a display.
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        // The title alone on the first line: scripts read it as the version.
        std::printf("%s\n%s", quorvane::kProgramTitle, kLicenceText);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(kHelpText, unsigned(quorvane::build::kMasterServerPort));
        return 0;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvane"));
    // No display name: Qt would add it to every window's title bar after the window's own caption.
    // The main window's closing steps decide when the program ends.
    app.setQuitOnLastWindowClosed(false);

    // After the application name: the user's configuration folder is named after it.
    const QString folder = quorvane::programFolder(QCoreApplication::applicationDirPath());
    quorvane::ProgramOptions options;
    options.configPath =
        QDir(folder).filePath(QString::fromLatin1(quorvane::ConfigStore::kFileName));
    options.workingFolder = folder;
    const quorvane::LaunchArguments arguments = quorvane::launchArguments(app.arguments().mid(1));
    options.arguments = arguments.lobby;
    options.servers = {arguments.master, arguments.mapRepository};
    options.argumentProblems = arguments.problems;
    quorvane::platform::UpnpPortMapper portMapper;
    options.portMapper = &portMapper;
    quorvane::platform::FreedesktopNotifier notifier(app.applicationName());
    options.notifier = &notifier;

    quorvane::QtDialogs dialogs;
    quorvane::Program program(options, dialogs);
    quorvane::ProgramView view(program, dialogs);
    // exit(), not quit(): in Qt 6 quit() first closes every window, which would run the main
    // window's closing steps (saving its size) after "Quit" and the updater hand-over too.
    QObject::connect(
        &program, &quorvane::Program::quitRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    if (!program.start(quorvane::RunningCopy::defaultName())) {
        return 0;  // the copy already running took the command line
    }
    return app.exec();
}
