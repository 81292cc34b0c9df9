// quorvane-mapsquat: the host's map file server (the real MapFileServer, in this process) with N
// silent connections from one address (127.0.0.2) squatting its port, and the time an honest
// member from another address (127.0.0.1) then takes to fetch a 100 KiB map from it, from its
// connect to the map's last byte. One line per N:
//   quorvane-mapsquat [N...]          (default: 0 4 24 200)
#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "elements/MessageLog.h"
#include "maptransfer/MapFileServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

using namespace quorvane;

constexpr qint64 kMapBytes = 100 * 1024;
constexpr int kHonestLimitMs = 60000;

void pump(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A connection from 127.0.0.2 that never says a word; its connect completes in the background.
int squat(quint16 port) {
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    ::bind(handle, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ::connect(handle, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return handle;
}

bool closedByHost(int handle) {
    char byte = 0;
    const ssize_t got = ::recv(handle, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {0, 4, 24, 200};
    }

    QTemporaryDir home;
    ConfigStore config(home.filePath(QString::fromLatin1(ConfigStore::kFileName)));
    QFile map(home.filePath(QStringLiteral("dm1.map")));
    QByteArray bytes(kMapBytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    if (!home.isValid() || !map.open(QIODevice::WriteOnly) || map.write(bytes) != kMapBytes ||
        !config.writeText(configsection::kUsermaps, QStringLiteral("Duke3d Usermaps Path"),
                          home.path())) {
        std::fprintf(stderr, "cannot write the map or the configuration\n");
        return 1;
    }
    map.close();
    const QString game = QStringLiteral("Duke Nukem 3D");
    MessageLog log;
    MapFileServer server(config, log, [&game] {
        return RoomSettings{{QStringLiteral("Game"), game},
                            {QStringLiteral("Source Port"), QStringLiteral("hDuke")},
                            {QStringLiteral("Map"), QStringLiteral("dm1.map")}};
    });
    if (!server.start(0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const QByteArray request = mapRequestKindForGame(game)->requestLine.toLatin1() + "\r\n";

    for (const int count : counts) {
        std::vector<int> squatters;
        for (int i = 0; i < count; ++i) {
            squatters.push_back(squat(server.port()));
        }
        // The server takes them in and turns away what is over its share; connects the kernel
        // could not queue at once come again a second or three later.
        pump(count > 0 ? 4000 : 0);
        const int held = server.connectionCount();
        int turnedAway = 0;
        for (const int handle : squatters) {
            turnedAway += closedByHost(handle) ? 1 : 0;
        }

        QTcpSocket honest;
        QElapsedTimer clock;
        clock.start();
        honest.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QObject::connect(&honest, &QTcpSocket::connected, &honest,
                         [&honest, &request] { honest.write(request); });
        qint64 received = 0;
        while (received < kMapLengthBytes + kMapBytes && clock.elapsed() < kHonestLimitMs &&
               honest.state() != QAbstractSocket::UnconnectedState) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            received += honest.readAll().size();
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::printf(
            "%4d silent connections from 127.0.0.2: server holds %d, turned away %d, still "
            "connecting %d | honest "
            "100 KiB fetch from 127.0.0.1: %s in %.2f ms\n",
            count, held, turnedAway, count - held - turnedAway,
            received == kMapLengthBytes + kMapBytes ? "whole map" : "INCOMPLETE", ms);
        std::fflush(stdout);
        honest.abort();
        for (const int handle : squatters) {
            ::close(handle);
        }
        pump(300);
    }
    return 0;
}
