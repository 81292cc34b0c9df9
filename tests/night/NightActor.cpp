// One player at the game night: the whole program, built as main() builds it (the views drawn
// offscreen, the configuration beside the executable), driven by commands from the night's
// driver. Each command is a JSON array on one line of standard input, such as
// ["create-room", "Friday frags", "night.map"]; each answer is one line on standard output,
// "night> " followed by a JSON object. The commands are the player's own actions on the
// windows' logic; "dump" reads what the windows show, "screenshot" saves a window as drawn.
// The program ends when the main window is closed ("quit") or when standard input ends, so a
// driver that dies takes its players with it.
//
//   night-actor --master ADDRESS --map-repository URL [-- PROGRAM ARGUMENTS]
#include "core/ConfigStore.h"
#include "core/LaunchArguments.h"
#include "core/ProgramFolder.h"
#include "core/ProgramTitle.h"
#include "lobby/Lobby.h"
#include "platform/UpnpPortMapper.h"
#include "shell/Program.h"
#include "views/ProgramView.h"
#include "views/QtDialogs.h"
#include "views/RoomServerView.h"
#include "views/RoomView.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <optional>

#include <unistd.h>

namespace quorvane::night {
namespace {

// Rows go out as arrays of cell texts, and images is a parallel array with one entry per row, so
// images[i] belongs to rows[i].
QJsonObject tableJson(const Table& table) {
    QJsonArray rows;
    QJsonArray images;
    for (int row = 0; row < table.rowCount(); ++row) {
        rows.append(QJsonArray::fromStringList(table.row(row)));
        images.append(table.image(row));
    }
    return {{QStringLiteral("headers"), QJsonArray::fromStringList(table.headers())},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("images"), images}};
}

QJsonArray logJson(const MessageLog& log) {
    return QJsonArray::fromStringList(log.lines());
}

// An unknown header gives column -1, which the loop condition stops before any cell is read, so
// the result is -1; when several rows match, the first one wins.
int rowNamed(const Table& table, const QString& header, const QString& value) {
    const int column = static_cast<int>(table.headers().indexOf(header));
    for (int row = 0; column >= 0 && row < table.rowCount(); ++row) {
        if (table.cell(row, column) == value) {
            return row;
        }
    }
    return -1;
}

// Writes down every message box the player has been shown, in order, as the player read it.
class MessageBoxWatch : public QObject {
  public:
    const QStringList& texts() const { return m_texts; }

  protected:
    // Installed on the whole application, so it sees Show events for every object; only message
    // boxes are recorded, with their text as it stood when shown. The base call returns false, so
    // no event is ever swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                m_texts.append(box->text());
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // Only ever grows, so each dump reports every box shown since start.
    QStringList m_texts;
};

// Reads command lines from standard input, runs each on the program's windows, and writes one
// answer per command. It holds references, so the Program and the MessageBoxWatch must outlive it,
// as main's declaration order ensures.
class Actor : public QObject {
  public:
    Actor(Program& program, MessageBoxWatch& boxes) : m_program(program), m_boxes(boxes) {
        m_input.setEnabled(true);
        // m_input is already built by its member initializer when the body enables it and connects
        // it.
        connect(&m_input, &QSocketNotifier::activated, this, &Actor::readInput);
    }

  private:
    // End of input or a read error disables the notifier and ends the event loop. Otherwise the
    // bytes are added to m_pending; each complete line is cut off and run in order, and a partial
    // line waits for its newline in a later read.
    void readInput() {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            m_input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        m_pending.append(chunk, got);
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            // A line that is not a JSON array gives an empty array, whose missing first element
            // reads as an empty verb, so it is answered as an unknown command.
            answer(run(QJsonDocument::fromJson(line).array()));
        }
    }

    static void answer(const QJsonObject& reply) {
        // Compact JSON keeps each answer on one line, and the flush makes it reach a driver
        // reading through a pipe at once.
        const QByteArray text = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        std::fprintf(stdout, "night> %s\n", text.constData());
        std::fflush(stdout);
    }

    static QJsonObject ok(QJsonObject reply = {}) {
        reply.insert(QStringLiteral("ok"), true);
        return reply;
    }
    static QJsonObject refused(const QString& why) {
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
    }

    // argument(n) gives an empty string when position n is missing. Each action returns ok once
    // its press is made, without waiting for what follows; the driver sees the outcome through a
    // later dump.
    QJsonObject run(const QJsonArray& command) {
        const QString verb = command.at(0).toString();
        const auto argument = [&](int position) { return command.at(position).toString(); };
        Lobby& lobby = m_program.lobby();
        RoomServerWindow& host = m_program.roomServerWindow();
        RoomWindow& room = m_program.roomWindow();
        if (verb == QStringLiteral("connect")) {
            lobby.pressConnect();
        } else if (verb == QStringLiteral("get-rooms-list")) {
            lobby.pressGetRoomsList();
        } else if (verb == QStringLiteral("create-hduke-room")) {
            return createHDukeRoom(command.at(1).toObject());
        } else if (verb == QStringLiteral("join-room")) {
            // The room is found by its text in the lobby's "Room Name" column, and the first
            // matching row is double-clicked.
            const int row = rowNamed(lobby.rooms(), QStringLiteral("Room Name"), argument(1));
            if (row < 0) {
                return refused(QStringLiteral("no such room in the list"));
            }
            lobby.doubleClickRoom(row);
        } else if (verb == QStringLiteral("chat")) {
            // Whichever room window the player sits in.
            if (host.isShown()) {
                host.chatEntry().userEdit(argument(1));
                host.pressSend();
            } else {
                room.chatEntry().userEdit(argument(1));
                room.pressSend();
            }
        } else if (verb == QStringLiteral("ready")) {
            // ready and launch go to the member's and the host's window respectively, whether or
            // not that window is shown.
            room.pressReady();
        } else if (verb == QStringLiteral("launch")) {
            host.pressLaunch();
        } else if (verb == QStringLiteral("close-room")) {
            // The title bar's close button.
            host.reportCloseRequested();
        } else if (verb == QStringLiteral("quit")) {
            // The program's quitRequested signal, connected in main, is what then ends the loop.
            m_program.mainWindow().reportCloseRequested();
        } else if (verb == QStringLiteral("dump")) {
            return ok(dump());
        } else if (verb == QStringLiteral("screenshot")) {
            return screenshot(argument(1), argument(2));
        } else {
            return refused(QStringLiteral("unknown command"));
        }
        return ok();
    }

    // The "Create a room" menu's hDuke entry, then the window's lists as the player picks
    // them: a user map, the game type, skill and spawn by their texts, the fraglimit slider.
    QJsonObject createHDukeRoom(const QJsonObject& room) {
        // Each of the four values must match an entry in its list exactly. The first one that does
        // not refuses the command, but the steps before it have already been made in the open
        // window. A missing fraglimit moves the slider to 0.
        CreateRoomWindow& create = m_program.createRoomWindow();
        create.chooseCreateRoom(RoomKind::hDuke);
        if (!create.isShown()) {
            return refused(QStringLiteral("the create-room window did not open"));
        }
        create.roomName().userEdit(room.value(QStringLiteral("name")).toString());
        create.userMapBox().userToggle(true);
        const std::pair<ChoiceList*, QString> picks[] = {{&create.userMap(), "map"},
                                                         {&create.gameType(), "gameType"},
                                                         {&create.skill(), "skill"},
                                                         {&create.spawn(), "spawn"}};
        for (const auto& [list, key] : picks) {
            const int position =
                static_cast<int>(list->entries().indexOf(room.value(key).toString()));
            if (position < 0) {
                return refused(key + QStringLiteral(" is not in its list"));
            }
            list->userChoose(position);
        }
        create.fraglimitSlider().userMove(room.value(QStringLiteral("fraglimit")).toInt());
        create.pressCreateRoom();
        return ok();
    }

    // All three sections are filled whether or not their windows are shown, together with every
    // message box text recorded so far.
    QJsonObject dump() {
        Lobby& lobby = m_program.lobby();
        RoomServerWindow& host = m_program.roomServerWindow();
        RoomWindow& room = m_program.roomWindow();
        const QJsonObject lobbyJson{
            {QStringLiteral("connected"), lobby.isConnected()},
            {QStringLiteral("getRoomsListEnabled"), lobby.getRoomsListButton().isEnabled()},
            {QStringLiteral("users"), tableJson(lobby.users())},
            {QStringLiteral("rooms"), tableJson(lobby.rooms())},
            {QStringLiteral("log"), logJson(lobby.log())}};
        const QJsonObject hostJson{
            {QStringLiteral("shown"), host.isShown()},
            {QStringLiteral("launchEnabled"), host.launchButton().isEnabled()},
            {QStringLiteral("inGame"), host.inGame()},
            {QStringLiteral("members"), tableJson(host.members())},
            {QStringLiteral("settings"), tableJson(host.settingsList())},
            {QStringLiteral("log"), logJson(host.log())}};
        const QJsonObject roomJson{{QStringLiteral("shown"), room.isShown()},
                                   {QStringLiteral("linked"), room.isLinkConnected()},
                                   {QStringLiteral("readyEnabled"), room.readyButton().isEnabled()},
                                   {QStringLiteral("ready"), room.isReady()},
                                   {QStringLiteral("gameRunning"), room.MemberGameRunning()},
                                   {QStringLiteral("members"), tableJson(room.members())},
                                   {QStringLiteral("settings"), tableJson(room.settings())},
                                   {QStringLiteral("log"), logJson(room.roomLog())}};
        return {{QStringLiteral("lobby"), lobbyJson},
                {QStringLiteral("host"), hostJson},
                {QStringLiteral("room"), roomJson},
                {QStringLiteral("messageBoxes"), QJsonArray::fromStringList(m_boxes.texts())}};
    }

    // The host's or the member's room window as it is drawn now, saved as a PNG.
    static QJsonObject screenshot(const QString& which, const QString& path) {
        // "host" picks a RoomServerView and any other value picks a RoomView; the first visible
        // one is grabbed.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const bool wanted = which == QStringLiteral("host")
                                    ? qobject_cast<RoomServerView*>(window) != nullptr
                                    : qobject_cast<RoomView*>(window) != nullptr;
            if (wanted && window->isVisible()) {
                return window->grab().save(path, "PNG") ? ok() : refused("could not save");
            }
        }
        return refused(QStringLiteral("the room window is not shown"));
    }

    Program& m_program;
    MessageBoxWatch& m_boxes;
    QSocketNotifier m_input{STDIN_FILENO, QSocketNotifier::Read};
    QByteArray m_pending;
};

struct Addresses {
    QString master;
    QString mapRepository;
    QStringList programArguments;
};

// Options come in pairs, and "--" ends them, passing everything after it on unchanged. A last
// option with no value, an unknown option, or a missing address gives nullopt, and a repeated
// option keeps its last value. For example, "--master m --map-repository u -- -x" gives the
// program arguments ["-x"].
std::optional<Addresses> readArguments(const QStringList& arguments) {
    Addresses addresses;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == QStringLiteral("--")) {
            addresses.programArguments = arguments.mid(i + 1);
            break;
        }
        // Checked before the value is read, so a trailing "--master" is refused rather than read
        // past the end; a trailing "--" is handled just above.
        if (i + 1 >= arguments.size()) {
            return std::nullopt;
        }
        if (option == QStringLiteral("--master")) {
            addresses.master = arguments[++i];
        } else if (option == QStringLiteral("--map-repository")) {
            addresses.mapRepository = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    if (addresses.master.isEmpty() || addresses.mapRepository.isEmpty()) {
        return std::nullopt;
    }
    return addresses;
}

}  // namespace
}  // namespace quorvane::night

int main(int argc, char** argv) {
    using namespace quorvane;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvane"));
    // Closing windows must not end the program; only quitRequested and the end of standard input
    // do.
    app.setQuitOnLastWindowClosed(false);
    // mid(1) drops the executable's own path.
    const auto addresses = night::readArguments(app.arguments().mid(1));
    if (!addresses) {
        std::fprintf(stderr,
                     "usage: night-actor --master ADDRESS --map-repository URL [-- ARGUMENTS]\n");
        return 2;
    }

    // Everything beside the executable, as for a copy of the program unpacked into a folder.
    const QString folder = programFolder(QCoreApplication::applicationDirPath());
    ProgramOptions options;
    options.configPath = QDir(folder).filePath(QString::fromLatin1(ConfigStore::kFileName));
    options.workingFolder = folder;
    options.arguments = launchArguments(addresses->programArguments).lobby;
    // Declared before the program, so the pointer stored in the options stays valid for the
    // program's whole life.
    platform::UpnpPortMapper portMapper;
    options.portMapper = &portMapper;
    LobbyOptions lobby;
    lobby.masterAddress = addresses->master;
    lobby.mapRepositoryUrl = addresses->mapRepository;
    lobby.websiteUrl = addresses->mapRepository;
    // The link handler is registered inside the player's folder, not in the machine's home.
    lobby.executablePath = QCoreApplication::applicationFilePath();
    lobby.applicationsFolder = QDir(folder).filePath(QStringLiteral("applications"));
    lobby.mimeAppsPath = QDir(folder).filePath(QStringLiteral("mimeapps.list"));

    night::MessageBoxWatch boxes;
    // Installed before any window exists, so no message box is missed.
    app.installEventFilter(&boxes);
    QtDialogs dialogs;
    Program program(options, lobby, dialogs);
    ProgramView view(program, dialogs);
    // Queued, so when the signal is emitted while a command runs, the loop ends only after that
    // command's answer has been written.
    QObject::connect(
        &program, &Program::quitRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    // Built after the program it drives; its notifier fires only once app.exec runs the event
    // loop, after start has been called.
    night::Actor actor(program, boxes);
    program.start();
    return app.exec();
}
