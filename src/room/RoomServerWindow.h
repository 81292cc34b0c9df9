// The host's room window: the room server, its members, the room's settings, chat, the listing
// on the master server and the launch. A room is one showing: opening builds the tables afresh,
// starts listening and lists the room; closing withdraws the listing, drops every member and
// gives the main window its controls back.
#pragma once

#include "elements/Button.h"
#include "elements/Field.h"
#include "elements/MessageLog.h"
#include "elements/Table.h"
#include "elements/TickBox.h"
#include "elements/WindowLogic.h"
#include "launch/HostLaunch.h"
#include "lobby/RoomAdvertiser.h"
#include "maptransfer/MapFileServer.h"
#include "room/HostRoomMap.h"
#include "room/HostRoomPings.h"
#include "room/RoomServer.h"
#include "roomdata/MemberTable.h"
#include "roomdata/RoomChoices.h"
#include "roomdata/RoomKind.h"
#include "settings/MainWindowControls.h"

#include <QElapsedTimer>
#include <QTimer>

namespace quorvane {

class CompatibilityFileMark;
class ConfigStore;
class Dialogs;
class Lobby;
class MasterLink;
class MenuEntry;

class RoomServerWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "hDuke Room Server";
    static constexpr const char* kSizeSection = "Host Room Window Size";
    static constexpr int kSettingsCaptionWidth = 120;
    static constexpr int kSettingsValueWidth = 173;
    static constexpr const char* kNotAdvertised =
        "The room is not advertised, since nobody could join it until its TCP port is open.";

    struct Shared {
        ConfigStore& config;
        Dialogs& dialogs;
        MenuEntry& mainMenuBar;
        Lobby& lobby;
        MasterLink& link;
        Field& roomPort;  // the networking window's fields, read as they are
        Field& gamePort;
        RoomKind& roomKind;
        RoomChoices& roomChoices;
        CompatibilityFileMark& yangMark;  // the program's, shared with the member's launch
    };

    explicit RoomServerWindow(Shared shared, QObject* parent = nullptr);
    ~RoomServerWindow() override;

    // The port the room's map file server listens on (tests use any free one).
    void setMapFilePort(quint16 port) { m_mapFilePort = port; }

    MessageLog& log() { return m_log; }
    Field& chatEntry() { return m_chatEntry; }
    Button& sendButton() { return m_send; }
    MemberTable& members() { return m_members; }
    Table& settingsList() { return m_settingsList; }
    TickBox& recordDemo() { return m_recordDemo; }
    Button& advertiseButton() { return m_advertiser.button(); }
    Button& changeSettingsButton() { return m_changeSettings; }
    Button& launchButton() { return m_launch; }
    RoomServer& server() { return m_server; }
    RoomAdvertiser& advertiser() { return m_advertiser; }
    MapFileServer& mapFileServer() { return m_mapFiles; }
    HostRoomPings& pings() { return m_pings; }
    HostLaunch& hostLaunch() { return m_hostLaunch; }

    const QString& inGame() const { return m_inGame; }
    bool passwordEnabled() const { return m_passwordEnabled; }

    // User actions.
    void pressSend();  // also Enter in the chat entry
    // Lists the room, or withdraws it; a room that is not listening is not listed.
    void pressAdvertise();
    void pressLaunch();

    // The master server told us the address it sees for us.
    void ClientUpdateRemoteIP(const QString& address);
    // The room changed: its listing is sent anew, replacing the one the master server holds, so
    // the room never leaves the lobbies' lists while it is open. At most one goes out a second;
    // one that waits takes the room as it stands when it goes.
    void requestListingUpdate();
    // The lobby has come back by itself: a listed room is withdrawn and listed anew, each press
    // of the button after the reconnection pause.
    void relistAfterReconnect();

  Q_SIGNALS:
    // "Launch" was pressed and a launch begins.
    void launchRequested();
    // The people of the room may have new addresses: their countries are to be looked up.
    void countryLookupRequested();
    // The room's latency probes are due (every probe interval while the room is open).
    void probeDue();

  protected:
    void onShown() override;
    void onClosed() override;

  private:
    void applySavedSize();
    void saveSize();
    void addHostRow();
    void showSettings();
    void setInGame(const QString& value);
    void sendListingUpdate();
    net::RoomAdvertisement listing() const;
    void watchRoomMap();

    Shared m_shared;
    MainWindowControls m_mainControls;

    MessageLog m_log;
    Field m_chatEntry;
    Button m_send{QStringLiteral("Send")};
    MemberTable m_members;
    Table m_settingsList{{QStringLiteral("Settings"), QStringLiteral("Value")}};
    TickBox m_recordDemo{QStringLiteral("Record Demo"), true};
    Button m_changeSettings{QStringLiteral("Change Settings"), false};
    Button m_launch{QStringLiteral("Launch")};

    RoomServer m_server{m_members};
    RoomAdvertiser m_advertiser;
    MapFileServer m_mapFiles;
    quint16 m_mapFilePort = kMapFilePort;
    HostRoomMap m_roomMap;

    QString m_inGame = QStringLiteral("No");
    bool m_passwordEnabled = false;
    QTimer m_listingUpdate;
    QElapsedTimer m_lastListingUpdate;
    QTimer m_probe;
    HostRoomPings m_pings;
    // Last: it works with the parts above and goes first.
    HostLaunch m_hostLaunch;
};

}  // namespace quorvane
