// Measures how long the lobby takes to read a "NewRoomsListUpdate" of 35 rooms and show it:
// the parse alone, then the whole handling with the main window's rooms list repainted.
// Prints the median and the slowest of many runs; the aim is under 5 ms.
#include "fakes/ScriptedDialogs.h"
#include "lobby/Lobby.h"
#include "lobby/RoomsList.h"
#include "net/MasterRoomRecord.h"
#include "shell/Program.h"
#include "views/MainWindowView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// kRuns sets both the sample count and the median position used in measure.
constexpr int kRooms = 35;
constexpr int kRuns = 2000;

// The fields vary with i, so the 35 rooms differ in lock, game, port, players and in-game state.
QString roomsListLine() {
    std::vector<std::string> records;
    for (int i = 0; i < kRooms; ++i) {
        quorvane::net::RoomAdvertisement room;
        room.hostNickname = "host" + std::to_string(i);
        room.passwordProtected = i % 3 == 0 ? "1" : "0";
        room.roomPort = std::to_string(8501 + i);
        room.roomName = "Room number " + std::to_string(i) + " - all welcome, bring friends";
        room.game = i % 2 == 0 ? "Duke Nukem 3D" : "Blood Game";
        room.sourcePort = i % 2 == 0 ? "hDuke" : "NBlood";
        room.players = std::to_string(1 + i % 8) + "/8";
        room.map = "usermap_" + std::to_string(i) + ".map";
        room.gameType = "DukeMatch (Spawn)";
        room.skill = "Come Get Some";
        room.inGame = i % 4 == 0 ? "Yes" : "No";
        records.push_back(quorvane::net::joinRoomRecord(quorvane::net::makeRoomRecord(
            room, "203.0.113." + std::to_string(i), std::to_string(1000 + i), "1", "0")));
    }
    return QString::fromStdString(quorvane::net::buildNewRoomsListUpdate(records).line);
}

struct Figures {
    double medianMs;
    double slowestMs;
};

// Times each run separately and sorts the times. The median is element size/2 (1000 of 2000), the
// slowest is the last element, and nanoseconds become milliseconds by dividing by 1e6.
template <typename Work>
Figures measure(Work work) {
    std::vector<qint64> times;
    times.reserve(kRuns);
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2] / 1e6, times.back() / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the benchmark runs without a display. A platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    quorvane::testing::ScriptedDialogs dialogs;
    // The configuration file lives in a temporary folder, which QTemporaryDir removes when main
    // ends.
    quorvane::Program program({folder.filePath(QStringLiteral("quorv.cfg")), {}, {}}, dialogs);
    quorvane::MainWindowView view(program.mainWindow(), program.lobby());
    view.resize(1200, 700);
    view.show();
    // Lets the first show and layout finish before any timing starts.
    QApplication::processEvents();

    const QString line = roomsListLine();
    const Figures parse = measure([&] {
        const auto rows = quorvane::roomRowsFromLine(line);
        // Aborts on a failed or short parse, so a broken parser cannot report fast times.
        if (!rows || rows->size() != kRooms) {
            std::abort();
        }
    });
    QTableView* rooms = view.roomsList();
    const Figures shown = measure([&] {
        // The same line is handled on every run. The row check below, after all 2000 runs, holds
        // only if each handling leaves 35 rows.
        program.lobby().ReceiveMessage(line);
        // repaint paints at once, unlike update, so the painting falls inside the timed run.
        rooms->viewport()->repaint();
    });
    // Timing the repaint alone shows how much of the handled time is painting.
    const Figures repaintOnly = measure([&] { rooms->viewport()->repaint(); });
    if (program.lobby().rooms().rowCount() != kRooms) {
        std::fprintf(stderr, "rooms list has %d rows\n", program.lobby().rooms().rowCount());
        return 1;
    }
    std::printf("rooms list of %d rooms, line of %lld bytes, %d runs each\n", kRooms,
                static_cast<long long>(line.size()), kRuns);
    std::printf("parse only:            median %.3f ms, slowest %.3f ms\n", parse.medianMs,
                parse.slowestMs);
    std::printf("handled and repainted: median %.3f ms, slowest %.3f ms (aim: under 5 ms)\n",
                shown.medianMs, shown.slowestMs);
    std::printf("of which the repaint:  median %.3f ms, slowest %.3f ms\n", repaintOnly.medianMs,
                repaintOnly.slowestMs);
    return 0;
}
