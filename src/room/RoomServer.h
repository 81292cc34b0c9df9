// The host's side of a room: the listener on the room port that members connect to, their
// connections, and every room line the host answers or sends. It keeps the room's settings and
// fills the `MemberTable` the room server window shows. Everything runs on the one event loop;
// a task that waits continues from a timer and stops when its room has closed.
//
// Every member is untrusted: a line over the limit closes that member's connection only, a
// member that stops reading is dropped once its queued output passes a cap (the others never
// wait for it), chat is rate-limited per member connection, and what a member says about itself
// is kept as bounded text.
#pragma once

#include "launch/RoomServerLink.h"
#include "net/LineCodec.h"
#include "net/RoomMessages.h"
#include "net/TokenBucket.h"
#include "roomdata/MemberTable.h"
#include "roomdata/RoomSettings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The bounds the host puts on its members; tests shrink them.
struct RoomServerLimits {
    // Unsent output to one member that, when nothing of it leaves for the output-stall time,
    // drops the member. A full member list is under 16 KiB, so this is many broadcasts behind.
    std::size_t maxQueuedBytes = 256 * 1024;
    // Unsent output that drops a member at once, whatever it reads: the host's memory bound.
    // Sixteen members each chatting a full burst of long lines stay well below it.
    std::size_t maxQueuedBytesAtOnce = 8 * 1024 * 1024;
    double chatRate = 1.0;  // lines per second per member after the burst; 0 turns it off
    double chatBurst = 5.0;
    // Longest text kept from a member for one cell, so that a full room's member list still
    // fits in one line.
    int maxMemberText = 100;
    // A connection that has not introduced itself within this wait is closed; until then it
    // neither holds a place in the room nor may many of them come from one address.
    std::chrono::milliseconds introductionWait{5000};
    int maxAwaitingPerAddress = 4;
    int maxAwaiting = 16;
    // Ready changes a member may make: a burst, then a steady rate; the latest change waits.
    double readyRate = 2.0;
    double readyBurst = 5.0;
    // Lines read from one member and not yet handled; chat beyond it is not passed on.
    std::size_t maxPendingLines = 256;
    // In a private room a member of ours names its extensions right after its introduction; one
    // that has said nothing more within this wait is taken to speak only the designed lines.
    std::chrono::milliseconds announcementWait{250};
    // How long a member of ours may take to give the room's password (a player types it).
    std::chrono::milliseconds passwordWait{60000};
    // Wrong passwords one address may give before it is refused for the lockout; the addresses
    // remembered for it are bounded.
    int maxPasswordTries = 5;
    std::chrono::milliseconds passwordLockout{60000};
    int maxPasswordAddresses = 1024;
};

class RoomServer : public QObject, public RoomServerLink {
    Q_OBJECT
  public:
    // What a member whose chat lines come too fast is told, once for each run of dropped lines.
    static constexpr std::string_view kChatTooFast =
        "Your chat lines came too fast; some were not passed on.";

    // What the host tells members about its room.
    struct Room {
        QString hostNickname;
        QString sourcePortName;     // "hDuke", "NetDuke32" or "NBlood"
        QString announcedGameType;  // meaningful for hDuke rooms only
        int maxPlayers = 8;
        RoomSettings settings;
        // A private room admits a member of ours only with its password. A member that speaks
        // only the designed lines cannot give one: the master server's check is its way in.
        bool isPrivate = false;
        QString password;
    };

    // The room extensions this host understands.
    static std::vector<std::string> extensions();

    explicit RoomServer(MemberTable& members, QObject* parent = nullptr);
    ~RoomServer() override;

    void setLimits(const RoomServerLimits& limits) { m_limits = limits; }

    // Starts a room: its settings (with "Players" at "1/" max players) and the keep-alive timer.
    // The member table is the caller's, already holding the host's row.
    void open(const Room& room);
    // Ends the room: stops every timer, stops listening and closes every member connection.
    void close();

    // Listens on all local addresses at the port given as text. Logs the success line, or the
    // four failure lines when the text is not a port from 1 to 65535 or the port cannot be had.
    bool listen(const QString& portText);
    bool isListening() const override { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

    const RoomSettings& settings() const { return m_room.settings; }
    const Room& room() const { return m_room; }

    // The host's own chat, logged as the members will read it. Returns false, sending and
    // logging nothing, when not listening or the text is empty; the caller then keeps its entry.
    bool ServerRoomSendChatMessageToClientsTyped(const QString& text);
    // Sends the settings to every member now.
    void ServerRoomSendSettingsToAllClients() override;
    // Sends the member table to every member after the member-list pause.
    void ServerRoomSendUserListToAllClients() override;
    // Removes member rows without a live connection and keeps the connections warm.
    void TimeOutUserCheck();

    // Arms the one-shot listing refresh; arming it while it runs does not restart it.
    void armListingRefresh() override;
    void askNotReadyToPressReady() override;
    // The room map's size and SHA-256, once hashed (nothing for a map that comes with the game):
    // said to the members of ours now and after every settings update.
    void setRoomMap(std::optional<net::RoomMapAnnouncement> map);

    // Sends one line to every member, or to the members whose remote port is the one given
    // (the launch and the TCP probes). Returns how many connections it was written to.
    int sendToAll(const QString& line) override;
    int sendToRemotePort(const QString& remotePort, const QString& line);

  Q_SIGNALS:
    // A line for the room log.
    void logLine(const QString& line);
    // The settings changed ("Players" after a change of membership).
    void settingsChanged();
    // A member's row was added; its country can be looked up.
    void memberAdded(const QString& remoteAddress, const QString& remotePort);
    // The listing refresh of a known room kind wrote the new player count: the room's listing
    // is to be sent anew.
    void listingRefreshed();
    // A member echoed a TCP probe.
    void tcpPingReceived(const QString& line);

  private:
    struct Connection;
    // What a line read from a member asks for. Of every kind but chat at most one waits, the
    // latest, so a flood of one kind costs one line of memory.
    enum class LineKind {
        Introduction,
        GameType,
        RemotePort,
        Ready,
        Team,
        Chat,
        ChatTooFast,
        TcpPing,
        Extensions,
        Password,
        GameNotStarted,
        Leaving
    };
    struct PasswordTries {
        int wrong = 0;
        std::chrono::steady_clock::time_point lastWrong;
        std::optional<std::chrono::steady_clock::time_point> lockedUntil;
    };
    struct PendingLine;
    static std::optional<LineKind> kindOf(const std::string& keyword);

    void accept();
    void admit(QTcpSocket* socket);
    void readLines(Connection& connection);
    void scheduleLines(quint64 id);
    void processLines(quint64 id);
    void enqueue(Connection& connection, std::string line);
    void dispatch(Connection& connection, LineKind kind, const std::string& line);
    void introduce(Connection& connection, const net::MemberIntroduction& member);
    // The private room's door: the introduction waits for the member's announcement, and a
    // member of ours is let in only with the password.
    void holdIntroduction(Connection& connection, const net::MemberIntroduction& member);
    void admitHeld(Connection& connection);
    void announced(Connection& connection, const net::Fields& fields);
    void askPassword(Connection& connection);
    void passwordPresented(Connection& connection, const std::string& password);
    // Seconds the address still waits, or 0 when it may try.
    long long lockedSeconds(const QString& address);
    void countWrongPassword(const QString& address);
    void refuse(Connection& connection, long long seconds);
    void gameNotStarted(Connection& connection, const std::string& reason);
    // Writes a line to the members of ours that speak the extension, where `to` says so.
    void writeToSpeakers(std::string_view extension, const std::string& text,
                         const std::function<bool(const Connection&)>& to);
    // A member of ours hears why the room ends; its connection closes once the line is out.
    void sayRoomClosed(QTcpSocket* socket);
    void sendRoomMap();
    void armLaterReady(Connection& connection);
    // Sends the settings to every member once the current turn of the event loop is over; any
    // number of calls meanwhile give one line.
    void settingsSoon();
    void departed(quint64 id);
    Connection* find(quint64 id);
    void drop(Connection& connection);

    // Writes one line to one connection; drops the member when its output stays over the cap.
    bool write(Connection& connection, const std::string& encodedLine);
    int writeWhere(const std::string& text, const std::function<bool(const Connection&)>& to);
    int broadcast(const std::string& text);
    void watchOutput(quint64 id, qint64 sentBefore);

    // The tasks, each with its own copy of what started it.
    void AddClientInfoToList(const QString& address, const QString& port,
                             const net::MemberIntroduction& member);
    void SendToClientThatWantedRemotePort(const QString& address, const QString& port);
    void ServerSendGameType(const QString& address, const QString& port);
    void CheckRoomFull(Connection& newcomer);
    void RoomOwnerUpdateClientReady(const QString& address, const QString& port);
    void RoomOwnerUpdateClientNotReady(const QString& address, const QString& port);
    void ClientSentTeamSelection(const QString& address, const QString& port, const QString& team);
    void ServerRoomRecieveChatMessage(const QString& address, const net::ChatLine& chat);
    void tellChatTooFast(Connection& connection);
    // onPurpose: the member said it was leaving, or closed its connection as a member that
    // cannot say so does; otherwise the connection was lost.
    void ServerRemoveDisconnectedUser(const QString& address, const QString& port, bool onPurpose);
    void listingRefresh();

    MemberTable& m_members;
    RoomServerLimits m_limits;
    Room m_room;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Connection>> m_connections;  // in the order they came
    QTimer m_keepAlive;
    QTimer m_listingRefresh;
    quint64 m_nextConnectionId = 1;
    QHash<QString, PasswordTries> m_passwordTries;
    std::optional<net::RoomMapAnnouncement> m_roomMap;  // by address, across the room's showings
    bool m_userListPending = false;
    bool m_settingsPending = false;
    bool m_chatHintGiven = false;  // the host has been told once how the wire changes chat
    // Each room is one showing; tasks carry it and stop when it has ended.
    quint64 m_showing = 0;
};

}  // namespace quorvane
