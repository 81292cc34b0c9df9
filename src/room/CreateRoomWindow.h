// The create-room window: the choices of a room about to be hosted, in one of three shapes by
// the kind of room (hDuke, NetDuke32, NBlood). A "Create a room" menu entry checks the source
// port's set-up and opens it; "Create room" writes the program's RoomChoices and hands over to
// the room server window. The window lives for the whole run, and whatever its opening steps do
// not reset keeps its state from one room to the next.
#pragma once

#include "elements/Button.h"
#include "elements/ChoiceList.h"
#include "elements/Field.h"
#include "elements/Slider.h"
#include "elements/TickBox.h"
#include "elements/WindowLogic.h"
#include "roomdata/RoomChoices.h"
#include "roomdata/RoomKind.h"
#include "settings/MainWindowControls.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace quorvane {

class ConfigStore;
class Dialogs;
class Lobby;
class MenuEntry;

class CreateRoomWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Create a hDuke room.";
    static constexpr int kRoomNameMaxLength = 255;
    static constexpr int kPasswordMaxLength = 38;
    static constexpr int kFraglimitMaximum = 100;
    static constexpr int kHDukeOptionCount = 8;
    static constexpr int kNetDuke32OptionCount = 3;
    // Positions in the hDuke option boxes of the pair that interlocks.
    static constexpr int kAllWeaponsOption = 6;
    static constexpr int kExpanderOption = 7;

    // The user-map folder of a kind of room as the Source Ports window has it now.
    using UsermapsFolder = std::function<QString(RoomKind)>;

    struct Shared {
        ConfigStore& config;
        Dialogs& dialogs;
        MenuEntry& mainMenuBar;
        Lobby& lobby;
        RoomKind& roomKind;        // set by the menu entry, kept until the next one
        RoomChoices& roomChoices;  // written by "Create room"
    };

    CreateRoomWindow(Shared shared, UsermapsFolder usermapsFolder, QObject* parent = nullptr);
    ~CreateRoomWindow() override;

    static QString captionFor(RoomKind kind);
    static QString sourcePortNameFor(RoomKind kind);
    static const QStringList& builtInMaps();
    static const QStringList& gameTypesFor(RoomKind kind);  // empty for NBlood
    static const QStringList& skills();
    static const QStringList& spawns();
    static const QStringList& hDukeOptionCaptions();
    static const QStringList& netDuke32OptionCaptions();

    Field& roomName() { return m_roomName; }
    ChoiceList& maxPlayers() { return m_maxPlayers; }
    TickBox& spectateBox() { return m_spectate; }
    ChoiceList& team() { return m_team; }
    TickBox& passwordBox() { return m_passwordBox; }
    Field& password() { return m_password; }
    Slider& fraglimitSlider() { return m_fraglimitSlider; }
    Field& fraglimit() { return m_fraglimit; }
    Field& sourcePort() { return m_sourcePort; }
    Field& tcMod() { return m_tcMod; }
    TickBox& builtInMapBox() { return m_builtInMapBox; }
    ChoiceList& builtInMap() { return m_builtInMap; }
    TickBox& userMapBox() { return m_userMapBox; }
    ChoiceList& userMap() { return m_userMap; }
    ChoiceList& gameType() { return m_gameType; }
    ChoiceList& skill() { return m_skill; }
    ChoiceList& spawn() { return m_spawn; }
    TickBox& hDukeOption(int position) { return *m_hDukeOptions.at(position); }
    TickBox& netDuke32Option(int position) { return *m_netDuke32Options.at(position); }
    Button& createRoomButton() { return m_createRoom; }

    // A "Create a room" menu entry: checks the set-up of kind and, when it is complete, locks
    // the main window's controls, sets the room kind and opens this window.
    void chooseCreateRoom(RoomKind kind);
    // "Create room".
    void pressCreateRoom();

  Q_SIGNALS:
    // "Create room" was pressed: RoomChoices holds the room; the room server window takes over.
    void roomServerWindowRequested();

  protected:
    void onShown() override;
    bool onCloseRequested() override;

  private:
    void DisableForm1Items();
    void fillUserMaps(const QString& folder);
    void shapeFor(RoomKind kind);
    void builtInMapBoxTicked(bool ticked);
    void userMapBoxTicked(bool ticked);
    void gameTypeChosen(int position);
    void takeChoices();

    Shared m_shared;
    UsermapsFolder m_usermapsFolder;
    MainWindowControls m_mainControls;

    Field m_roomName;
    ChoiceList m_maxPlayers;
    TickBox m_spectate{QStringLiteral("Spectate Game")};
    ChoiceList m_team;
    TickBox m_passwordBox{QStringLiteral("Enable password protection:")};
    Field m_password;
    Slider m_fraglimitSlider{0, kFraglimitMaximum, 0};
    Field m_fraglimit{QStringLiteral("0")};
    Field m_sourcePort;
    Field m_tcMod{QStringLiteral("Not implemented yet")};
    TickBox m_builtInMapBox{QString(), true};
    ChoiceList m_builtInMap;
    TickBox m_userMapBox;
    ChoiceList m_userMap;
    ChoiceList m_gameType;
    ChoiceList m_skill;
    ChoiceList m_spawn;
    std::array<std::unique_ptr<TickBox>, kHDukeOptionCount> m_hDukeOptions;
    std::array<std::unique_ptr<TickBox>, kNetDuke32OptionCount> m_netDuke32Options;
    Button m_createRoom{QStringLiteral("Create room")};
    // User maps already named in the lobby's log as not offered, so each is named once a run.
    QSet<QString> m_mapsLeftOut;
};

}  // namespace quorvane
