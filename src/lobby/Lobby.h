// The lobby part of the main window: the elements players see while signed in (users, chat,
// rooms, the nickname and the Connect button), the conversation with the master server behind
// them, and the steps the main window's frame calls into as it starts, is activated and closes.
#pragma once

#include "elements/Button.h"
#include "elements/Field.h"
#include "elements/MessageLog.h"
#include "elements/ProgressBar.h"
#include "elements/Table.h"
#include "lobby/Buddies.h"
#include "lobby/JoinTarget.h"
#include "lobby/LinkedRoomJoin.h"
#include "lobby/LobbyOptions.h"
#include "lobby/RoomFilter.h"
#include "lobby/RoomJoin.h"
#include "lobby/RoomReachability.h"
#include "lobby/RoomsListPace.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

class ConfigStore;
class Dialogs;
class MasterLink;

class Lobby : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kDesignedNickname = "Build-game player";

    Lobby(ConfigStore& config, Dialogs& dialogs, MasterLink& link, JoinTarget& joinTarget,
          LobbyOptions options, QObject* parent = nullptr);

    Field& nickname() { return m_nickname; }
    Field& clientsConnected() { return m_clientsConnected; }
    Button& connectButton() { return m_connect; }
    Button& getRoomsListButton() { return m_getRoomsList; }
    ProgressBar& fileTransfers() { return m_fileTransfers; }
    Table& users() { return m_users; }
    Table& rooms() { return m_rooms; }
    RoomFilter& roomFilter() { return m_roomFilter; }
    MessageLog& log() { return m_log; }
    Field& chatEntry() { return m_chatEntry; }
    Button& sendButton() { return m_send; }
    RoomJoin& join() { return m_join; }
    Buddies& buddies() { return m_buddies; }
    // Whether the rooms list's row is hosted under a buddy's nickname.
    bool isBuddyRoom(int row) const;
    const LobbyOptions& options() const { return m_options; }

    bool isConnected() const;

    // User actions.
    // Connect, by the user or on the user's behalf; finished runs once the attempt has ended
    // (at once when the nickname stops it).
    void pressConnect(std::function<void()> finished = {});
    void pressGetRoomsList();
    void pressSend();
    void doubleClickRoom(int row) { m_join.doubleClickRoom(row); }
    // A room link clicked in a chat: joined as a web link is.
    void openRoomLink(const QString& link);

    // Steps of the main window's frame.
    void createLink();
    void mainWindowActivated();
    void stopRoomsListRefresh();
    void disconnectFromServer();
    void releaseLink();

    // The start-up tasks.
    void WriteToRegistryDiscord();
    void CheckLaunchParameters(const QStringList& arguments);

    // The dispatcher of every line the master server sends, and the tasks it starts.
    void ReceiveMessage(const QString& line);
    void ClientUpdateUserList(const QString& line);
    void ClientTimedUpdatedUserListToPreventInvUsers(const QString& line);
    void ClientDisplayChatMessages(const QString& nickname, const QString& text);
    void UpdateTheRooms(const QString& line);
    void ReconnectToServer();

    bool isReconnectTimerRunning() const { return m_reconnect.isActive(); }
    bool isRoomsListRefreshRunning() const { return m_roomsRefresh.isActive(); }

  Q_SIGNALS:
    // A connection to the master server was made: the nickname is now fixed for the run and
    // rooms may be created.
    void connectedToServer();
    // The link came back after it was lost; a listed room must be advertised anew.
    void reconnected();
    // The address the master server sees for us, for the host's own row.
    void remoteAddressReceived(const QString& address);
    // What the master server found when it dialled our listed room, for the room's log.
    void reachabilityReported(const net::RoomReachability& reach);
    // The member's room window should now be shown for the JoinTarget.
    void roomWindowRequested();
    // The updater has taken over; the program must end now.
    void terminateRequested();
    // A buddy's nickname has come into the users list.
    void buddySignedIn(const QString& nickname);
    // A chat line from the master server (our own lines come back this way too).
    void chatReceived(const QString& nickname, const QString& text);

  private:
    void linkConnected();
    void linkConnectFailed(const QString& error);
    void linkLost();
    void finishConnectAttempt();
    void receiveUserList(const QString& line);
    void applyUserList(const QString& line);
    void endUserListBurst();
    void clearUsers();
    // Shows nicknames, in the server's order with the buddies first; announce: a list from the
    // server, which says which buddies have come since the last one.
    void showUsers(const QStringList& nicknames, bool announce = true);
    void markBuddyRooms();
    void clearLists();
    void ClientVersionCheck();
    void SendUserDetails();
    void updateRoomsPush();
    void endChatCooldown();
    void handleWrongVersion();
    void offerUpdater();
    bool send(const QString& line, QString* error = nullptr);

    ConfigStore& m_config;
    Dialogs& m_dialogs;
    MasterLink& m_link;
    JoinTarget& m_joinTarget;
    LobbyOptions m_options;

    Field m_nickname{QString::fromLatin1(kDesignedNickname)};
    Field m_clientsConnected{QStringLiteral("0")};
    Button m_connect{QStringLiteral("Connect")};
    Button m_getRoomsList{QStringLiteral("Get Rooms List")};
    ProgressBar m_fileTransfers;
    Table m_users{{QStringLiteral("Users Online")}};
    Table m_rooms;
    MessageLog m_log{{QString()}};
    Field m_chatEntry;
    Button m_send{QStringLiteral("Send")};
    RoomJoin m_join;
    LinkedRoomJoin m_linkedRoomJoin;
    RoomFilter m_roomFilter;
    UnreachableRooms m_unreachableRooms;
    RoomsListPace m_roomsListPace;
    // Whether the master was last told to push lists; it pushes from the sign-in on.
    bool m_roomsPushOn = true;
    Buddies m_buddies;
    // The users list as the server last sent it; the first list after signing in has nobody to
    // compare with, so it announces nobody.
    QStringList m_userNames;
    bool m_userNamesSeen = false;
    QStringList m_roomHosts;  // per row of the rooms list

    QTimer m_chatCooldown;
    QTimer m_roomsRefresh;
    QTimer m_reconnect;
    bool m_linkCreated = false;
    bool m_linkReleased = false;
    bool m_reconnecting = false;
    // Lost without the program closing it, and not yet back.
    bool m_linkDown = false;
    bool m_connectWasEnabled = true;
    bool m_chatChangeExplained = false;
    QString m_computerName;
    // A burst of user lists already read is applied as its latest list only, once the lines
    // read with it have been handled.
    bool m_userListBurst = false;
    std::optional<QString> m_pendingUserList;
    std::optional<QString> m_pendingUserCount;  // of the burst's latest "UserListUpdate"
    std::vector<std::function<void()>> m_connectFinished;
};

}  // namespace quorvane
