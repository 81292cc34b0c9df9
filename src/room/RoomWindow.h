// A member's room window: the connection to the host, the room's members and settings as the
// host last sent them, the room chat, the member's ready state and team. The host is untrusted:
// its lists are cut to what a room can hold, its values are shown as text only, and a flood of
// list updates is applied as the latest one so the window never falls behind.
#pragma once

#include "elements/Button.h"
#include "elements/ChoiceList.h"
#include "elements/Dialogs.h"
#include "elements/Field.h"
#include "elements/MessageLog.h"
#include "elements/Table.h"
#include "elements/TickBox.h"
#include "elements/WindowLogic.h"
#include "launch/MemberRoom.h"
#include "lobby/JoinTarget.h"
#include "net/Fields.h"
#include "room/MapAgreement.h"
#include "room/MemberRoomPings.h"
#include "room/RoomLink.h"
#include "roomdata/MemberTable.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class ConfigStore;

class RoomWindow : public WindowLogic, public MemberRoom {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Room";
    static constexpr const char* kSizeSection = "Client Room Window Size";
    static constexpr const char* kUnableToConnect =
        "Unable to connect to Room! The Host of the room might have a firewall or port forwarding "
        "issue.";
    static constexpr const char* kRoomIsFull = "Room is full!";
    static constexpr const char* kLostConnection = "You have lost the connection to the Room.";
    static constexpr const char* kConnectedLine = "You are now connected to the Room!";
    static constexpr const char* kDisconnectedLine = "You have disconnected!";
    static constexpr const char* kWrongPassword = "Wrong password";
    static constexpr const char* kPasswordPrompt = "Please Enter the Password?";
    static constexpr const char* kPasswordCaption = "Room is Passworded";
    static constexpr const char* kPasswordLocked =
        "Too many wrong passwords were given for this room from your address; the host lets you "
        "try again in %1 seconds.";
    static constexpr const char* kGameNotStarted = "%1's game could not start: %2";
    static constexpr const char* kPressReady = "%1 wants to start: press Ready";
    static constexpr const char* kRoomClosed = "%1 closed the room.";
    static constexpr const char* kMapDiffers =
        "Nothing is launched: this room's map does not match the host's.";
    // A room holds at most 16 people; an hDuke room has the most settings rows.
    static constexpr int kMaxMemberRows = 16;
    static constexpr int kMaxSettingsRows = 17;
    // Lines a log keeps; whatever the host sends, the window's memory stays bounded.
    static constexpr int kMaxLogLines = 5000;

    // What the window needs from the rest of the program.
    struct Context {
        ConfigStore& config;
        Dialogs& dialogs;
        std::function<QString()> nickname;  // the lobby nickname
        std::function<QString()> gamePort;  // the game port of the networking settings
        std::function<void(bool enabled)> setMainMenusEnabled;
    };

    // The map check that runs at opening; it calls done() when it has ended, and "Ready"
    // becomes usable. Until the map transfer replaces it, the check ends at once.
    using MapCheck = std::function<void(const JoinTarget& target, std::function<void()> done)>;

    // The room extensions this member understands.
    static std::vector<std::string> extensions();

    explicit RoomWindow(Context context, QObject* parent = nullptr);
    ~RoomWindow() override;

    // Shows the window for the room a join settled on; the window keeps its own copy.
    void openFor(const JoinTarget& target);
    const JoinTarget& joinTarget() const { return m_joinTarget; }

    void setMapCheck(MapCheck check) { m_mapCheck = std::move(check); }

    WindowLogic& window() override { return *this; }
    MessageLog& roomLog() override { return m_roomLog; }
    MessageLog& rawLog() { return m_rawLog; }
    Field& chatEntry() { return m_chatEntry; }
    Button& sendButton() { return m_send; }
    TickBox& spectatorBox() override { return m_spectator; }
    TickBox& recordDemoBox() override { return m_recordDemo; }
    MemberTable& members() override { return m_members; }
    Table& settings() override { return m_settings; }
    ChoiceList& teamList() override { return m_team; }
    Button& readyButton() { return m_ready; }
    MemberRoomPings& pings() { return m_pings; }
    MapAgreement& mapAgreement() { return m_mapAgreement; }

    bool isReady() const { return m_readyState; }
    const QString& ownRemotePort() const override { return m_ownRemotePort; }
    const QString& roomSourcePortName() const { return m_sourcePortName; }
    const QString& announcedGameType() const { return m_announcedGameType; }
    bool isLinkConnected() const { return m_link != nullptr && m_link->isConnected(); }
    // The host named its extensions: it is one of ours.
    bool hostAnnounced() const { return m_hostAnnounced; }

    // Set by the member launch while its game runs: settings updates pass over meanwhile.
    void setMemberGameRunning(bool running) override { m_memberGameRunning = running; }
    void gameCouldNotStart(const QString& reason) override;
    bool MemberGameRunning() const { return m_memberGameRunning; }

    // User actions.
    void pressReady();
    void pressSend();  // also Enter in the chat entry

    // The tasks the launch and the map transfer call.
    void SendToServerClientNotReady() override;
    void endMapCheck();

  Q_SIGNALS:
    // "TimeToLaunchGame" arrived: the member launch takes over.
    void launchRequested();
    // The member list changed: the countries of its people can be looked up.
    void countryLookupDue();
    // A "TCPPing" line to be echoed by the latency probe.
    void tcpPingReceived(const QString& line);
    // Time to measure the pings of the room's people again.
    void probeDue();

  protected:
    void onShown() override;
    void onClosed() override;

  private:
    void applySize();
    void saveSize();
    void applyShownControls(const QString& sourcePortName);
    void fillTeamsFor(const QString& gameType, bool onlyWhenEmpty);
    void setTeamChoices(const QStringList& teams);
    // An hDuke or NetDuke32 room named in the settings shows that port's controls.
    void followSettingsSourcePort();

    void linkConnected();
    void linkFailed();
    void dispatch(const QString& line);
    void scheduleUpdates();
    void applyPendingUpdates();
    void appendBounded(MessageLog& log, const QString& line);
    void connectionWatch();
    // The lines beyond the designed conversation, heard only from a host that announced them.
    // Returns false for a line that is none of them.
    bool dispatchExtension(const net::Fields& fields);
    bool hostSpeaks(std::string_view extension) const;
    bool dispatchEvent(const net::Fields& fields);
    void presentPassword(bool wrong);
    void sendPassword(const QString& password);

    // The tasks, each with its own copy of the line that started it.
    void ClientSendUserInfo();
    void CheckGameType(quint64 showing);
    void SendToServerClientReady();
    void ClientSendTeamSelection(const QString& team);
    void ClientRoomSendChatMessage();
    void UpdateClientRoomSettings(const QString& line);
    void ClientRoomUserListUpdateFromServerRoom(const QString& line);
    void UpdateClientGameType();
    void ClientRoomRecieveChatMessage(const QString& line);
    void ClientUserMapCheckFileTransfer();
    void ClientRoomGetCountryList();

    Context m_context;
    JoinTarget m_joinTarget;
    MapCheck m_mapCheck;

    MessageLog m_roomLog;
    MessageLog m_rawLog;
    Field m_chatEntry;
    Button m_send{QStringLiteral("Send")};
    TickBox m_spectator{QStringLiteral("Be a Spectator"), false};
    TickBox m_recordDemo{QStringLiteral("Record Demo"), true};
    MemberTable m_members;
    Table m_settings{{QStringLiteral("Settings"), QStringLiteral("Value")}};
    ChoiceList m_team;
    Button m_ready{QStringLiteral("Ready"), false};

    QTimer m_connectionWatch;
    QTimer m_closeTimer;
    QTimer m_probeTimer;

    // Created at each opening, disposed of at closing; it may be closing from inside one of
    // its own signals, so it is deleted later.
    QPointer<RoomLink> m_link;
    bool m_readyState = false;
    QString m_ownRemotePort;
    QString m_sourcePortName;
    QString m_announcedGameType;
    bool m_memberGameRunning = false;
    bool m_chatHintGiven = false;  // told once a run how the wire changes chat
    bool m_hostAnnounced = false;
    std::vector<std::string> m_hostExtensions;
    bool m_passwordBoxOpen = false;  // one box at a time, whatever the host says meanwhile
    // The latest list updates not applied yet; a burst of them is applied once.
    std::optional<QString> m_pendingSettings;
    std::optional<QString> m_pendingMembers;
    bool m_updatesScheduled = false;
    // The room's map against the host's announcement of it.
    MapAgreement m_mapAgreement;
    // The "Ping" and "Location" columns; it reads the members list and the link above.
    MemberRoomPings m_pings;
};

}  // namespace quorvane
