// One side of a map transfer over loopback, for bench/map-transfer.sh: the host's map file
// server ("serve") or the member's map check and fetch ("fetch"), each in its own process,
// printing its memory and, for the member, the time from the request to the last byte written
// and to the map in place.
//
//   quorvane-mapbench serve FOLDER MAP          prints "port N", runs until SIGTERM
//   quorvane-mapbench fetch PORT FOLDER MAP     fetches MAP into FOLDER from 127.0.0.1:PORT
//
// Both print "idle_rss_kib" (before any transfer) and "peak_rss_kib" (the process's high-water
// mark at the end).
#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "elements/MessageLog.h"
#include "maptransfer/MapCheck.h"
#include "maptransfer/MapFileServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace quorvane;

std::atomic<bool> g_stop{false};

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

RoomSettings dukeRoom(const QString& map) {
    return {{QStringLiteral("Game"), QStringLiteral("Duke Nukem 3D")},
            {QStringLiteral("Source Port"), QStringLiteral("hDuke")},
            {QStringLiteral("Map"), map}};
}

// A configuration in a temporary home that names `folder` as the Duke Nukem 3D user maps.
struct BenchHome {
    QTemporaryDir home;
    ConfigStore config{home.filePath(QString::fromLatin1(ConfigStore::kFileName))};
};

// The home, or null (said on stderr) when its configuration cannot be written.
std::unique_ptr<BenchHome> homeWithUsermaps(const QString& folder) {
    auto home = std::make_unique<BenchHome>();
    if (!home->home.isValid() ||
        !home->config.writeText(configsection::kUsermaps, QStringLiteral("Duke3d Usermaps Path"),
                                folder)) {
        std::fprintf(stderr, "cannot write the configuration\n");
        return nullptr;
    }
    return home;
}

int serve(QCoreApplication& app, const QString& folder, const QString& map) {
    const std::unique_ptr<BenchHome> home = homeWithUsermaps(folder);
    if (!home) {
        return 1;
    }
    MessageLog log;
    MapFileServer server(home->config, log, [&map] { return dukeRoom(map); });
    if (!server.start(0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::printf("port %u\nidle_rss_kib %ld\n", server.port(), statusKiB("VmRSS"));
    std::fflush(stdout);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (g_stop) {
            app.quit();
        }
    });
    poll.start(50);
    app.exec();
    std::printf("peak_rss_kib %ld\nrequests %lld\n", statusKiB("VmHWM"),
                static_cast<long long>(log.lines().size()));
    return 0;
}

int fetch(QCoreApplication& app, quint16 port, const QString& folder, const QString& map) {
    const std::unique_ptr<BenchHome> home = homeWithUsermaps(folder);
    if (!home) {
        return 1;
    }
    MessageLog log;
    MapCheck check(home->config, log, [&map] { return dukeRoom(map); });
    QElapsedTimer clock;
    qint64 requestNs = -1;
    qint64 receivedNs = -1;
    qint64 doneNs = -1;
    QObject::connect(&log, &MessageLog::appended, &app, [&](const QString& line) {
        if (line == QStringLiteral("Sent request to get file")) {
            requestNs = clock.nsecsElapsed();
        } else if (line.startsWith(QStringLiteral("Received content of file"))) {
            receivedNs = clock.nsecsElapsed();
        }
    });
    QObject::connect(&check, &MapCheck::finished, &app, [&] {
        doneNs = clock.nsecsElapsed();
        app.quit();
    });
    std::printf("idle_rss_kib %ld\n", statusKiB("VmRSS"));
    clock.start();
    check.ClientUserMapCheckFileTransfer(QStringLiteral("127.0.0.1"), port);
    app.exec();
    const bool ok = !log.lines().isEmpty() &&
                    log.lastLine().startsWith(QStringLiteral("Usermap transfer success: "));
    const qint64 bytes = QFileInfo(QDir(folder).filePath(map)).size();
    const auto seconds = [requestNs](qint64 ns) {
        return requestNs < 0 || ns < 0 ? -1.0 : static_cast<double>(ns - requestNs) / 1e9;
    };
    // Received: the last byte is in the file. In place: the file is flushed to disk and has
    // taken the map's name.
    std::printf("peak_rss_kib %ld\nbytes %lld\nreceived_seconds %.6f\nin_place_seconds %.6f\n",
                statusKiB("VmHWM"), static_cast<long long>(bytes), seconds(receivedNs),
                seconds(doneNs));
    if (!ok) {
        for (const QString& line : log.lines()) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("serve")) {
        return serve(app, args[2], args[3]);
    }
    if (args.size() == 5 && args[1] == QStringLiteral("fetch")) {
        return fetch(app, static_cast<quint16>(args[2].toUInt()), args[3], args[4]);
    }
    std::fprintf(stderr, "usage: quorvane-mapbench serve FOLDER MAP | fetch PORT FOLDER MAP\n");
    return 2;
}
