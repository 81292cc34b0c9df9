// The host's "Launch": the ready check, the settings, member table and launch line to every
// member a second apart, then the host's own game carried out by room kind, with the room
// marked in game while it runs. Every wait is a timer and the game's end an event, so the room,
// its chat, pings and timers go on meanwhile; "Launch" and the lobby's "Get Rooms List" stay
// disabled from the press to the end, so one host runs one launch at a time.
#pragma once

#include "launch/LaunchPlan.h"
#include "launch/LaunchSequence.h"
#include "launch/RoomServerLink.h"
#include "roomdata/RoomKind.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class Button;
class CompatibilityFileMark;
class ConfigStore;
class Dialogs;
class MemberTable;
class MessageLog;
class TickBox;
struct RoomChoices;

class HostLaunch : public LaunchSequence {
    Q_OBJECT
  public:
    static constexpr const char* kNotReady =
        "Cannot launch the game because some players have not clicked ready.";
    static constexpr const char* kLaunching = "Launching game....";
    static constexpr const char* kClosedDirect = "Game closed....";
    static constexpr const char* kClosedShell = "Game has closed...";

    // The room server window's parts a launch works with.
    struct Room {
        ConfigStore& config;
        Dialogs& dialogs;
        MessageLog& log;
        MemberTable& members;
        RoomServerLink& server;
        Button& launch;
        Button& getRoomsList;  // the lobby's
        TickBox& recordDemo;
        const RoomKind& roomKind;
        const RoomChoices& roomChoices;
        CompatibilityFileMark& yangMark;
        std::function<quint64()> showing;               // the room now open, 0 when none
        std::function<void(const QString&)> setInGame;  // the listing's "In Game" value
        std::function<void()> bringToFront;
    };

    explicit HostLaunch(Room room, QObject* parent = nullptr);
    ~HostLaunch() override;

    void press();
    // The game started by the launch under way, if any.
    bool isGameRunning() const { return m_game && m_game->isRunning(); }

  private:
    void TellAllClientsToLaunch();
    void carryOut();
    void markInGame(const std::function<void()>& next);
    void markOutOfGame();
    void startGame();
    void startRefused(const QString& failure);
    void gameEnded() override;
    void hDukeEnding();
    void finish();

    LaunchPlanResult buildPlan() const;
    bool roomOpen() const;
    void log(const QString& line);
    void setInGame(const QString& value);
    void refreshListing();
    void bringToFront();

    Room m_room;
    quint64 m_roomShowing = 0;  // the room the launch was pressed in
    RoomKind m_kind = RoomKind::hDuke;
    bool m_alone = false;
};

}  // namespace quorvane
