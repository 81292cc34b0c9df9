// How long a change to a room takes to show in another lobby's rooms list: the real
// quorvane-master on loopback, a host that lists a room and changes its player count at random
// moments, and the real lobby logic watching its rooms list. Measured twice at the real pace:
// with the master's pushes off, so the lobby finds changes by asking every 10 s as designed, and
// with them on. Prints the median and the slowest of the changes for each.
//
//   rooms_list_latency [--changes N] [--master PATH]
#include "core/ConfigStore.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/Lobby.h"
#include "lobby/MasterLink.h"
#include "lobby/RoomsList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace quorvane;

// Pumps the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

class Master {
  public:
    bool start(const QString& program, const QString& pushInterval) {
        m_process.setProgram(program);
        m_process.setArguments({"--listen", "127.0.0.1", "--port", "0", "--control", "off",
                                "--quiet", "--rooms-push-interval", pushInterval});
        m_process.start();
        static const QRegularExpression kPort(QStringLiteral("listening on port (\\d+)"));
        QString output;
        const bool found = waitUntil(
            [&] {
                output += QString::fromUtf8(m_process.readAllStandardError());
                return kPort.match(output).hasMatch();
            },
            5000);
        m_port = found ? static_cast<quint16>(kPort.match(output).captured(1).toUInt()) : 0;
        return found;
    }
    ~Master() {
        m_process.terminate();  // our own child, by its handle
        m_process.waitForFinished(3000);
    }
    quint16 port() const { return m_port; }

  private:
    QProcess m_process;
    quint16 m_port = 0;
};

struct Figures {
    double medianMs = 0;
    double slowestMs = 0;
};

std::optional<Figures> measure(const QString& masterProgram, const QString& pushInterval,
                               int changes) {
    Master master;
    if (!master.start(masterProgram, pushInterval)) {
        std::fprintf(stderr, "rooms_list_latency: %s did not start\n",
                     masterProgram.toLocal8Bit().constData());
        return std::nullopt;
    }
    QTemporaryDir folder;
    ConfigStore config(folder.filePath(QStringLiteral("quorv.cfg")));
    testing::ScriptedDialogs dialogs;
    JoinTarget target;
    MasterLink link(QString(), 0);
    LobbyOptions options;
    options.masterAddress = QStringLiteral("127.0.0.1");
    options.masterPort = master.port();
    options.applicationsFolder = folder.filePath(QStringLiteral("applications"));
    options.mimeAppsPath = folder.filePath(QStringLiteral("mimeapps.list"));
    Lobby viewer(config, dialogs, link, target, options);
    viewer.createLink();
    viewer.nickname().setText(QStringLiteral("viewer"));
    viewer.pressConnect();
    if (!waitUntil([&] { return viewer.isConnected(); }, 5000)) {
        return std::nullopt;
    }

    QTcpSocket host;
    host.connectToHost(QStringLiteral("127.0.0.1"), master.port());
    if (!host.waitForConnected(5000)) {
        return std::nullopt;
    }
    auto advertise = [&host](int players) {
        host.write(QStringLiteral("AdvertiseRoom~host~0~8501~Latency~Duke Nukem 3D~hDuke~%1/8~"
                                  "E1L1~DukeMatch~3~No~\r\n")
                       .arg(players)
                       .toLatin1());
        host.flush();
    };
    host.write("ClientVersionCheck~Quorvex 3836\r\nAddNickName~host~bench\r\n");
    advertise(1);
    const Table& rooms = viewer.rooms();
    auto shown = [&rooms](int players) {
        return rooms.rowCount() == 1 &&
               rooms.cell(0, kPlayersColumn) == QStringLiteral("%1/8").arg(players);
    };
    // The first list is asked for at sign-in or comes within one poll period.
    if (!waitUntil([&] { return shown(1); }, 15000)) {
        std::fprintf(stderr, "rooms_list_latency: the room never showed\n");
        return std::nullopt;
    }
    std::vector<double> latencies;
    for (int change = 0; change < changes; ++change) {
        // A random moment, so the changes fall anywhere in the lobby's poll period.
        const int pauseMs = 500 + static_cast<int>(QRandomGenerator::global()->bounded(10000));
        waitUntil([] { return false; }, pauseMs);
        const int players = 2 + change % 7;
        QElapsedTimer clock;
        clock.start();
        advertise(players);
        if (!waitUntil([&] { return shown(players); }, 30000)) {
            std::fprintf(stderr, "rooms_list_latency: change %d never showed\n", change);
            return std::nullopt;
        }
        latencies.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        std::fprintf(stderr, "  %s change %d: %.1f ms\n",
                     pushInterval == QLatin1String("0") ? "poll" : "push", change + 1,
                     latencies.back());
    }
    viewer.releaseLink();
    std::sort(latencies.begin(), latencies.end());
    return Figures{latencies[latencies.size() / 2], latencies.back()};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int changes = 8;
    QString masterProgram = QStringLiteral(QUORVANE_BINARY_DIR "/quorvane-master");
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--changes")) {
            changes = std::max(1, arguments[i + 1].toInt());
        } else if (arguments[i] == QLatin1String("--master")) {
            masterProgram = arguments[i + 1];
        }
    }
    const auto polled = measure(masterProgram, QStringLiteral("0"), changes);
    const auto pushed = measure(masterProgram, QStringLiteral("1"), changes);
    if (!polled || !pushed) {
        return 1;
    }
    std::printf("host's change to the row in another lobby, %d changes each:\n", changes);
    std::printf("  asking every 10 s (pushes off):  median %8.1f ms, slowest %8.1f ms\n",
                polled->medianMs, polled->slowestMs);
    std::printf("  pushed (at most one a second):   median %8.1f ms, slowest %8.1f ms\n",
                pushed->medianMs, pushed->slowestMs);
    return 0;
}
