// Telling the player about what happens while the program's windows are in the background: a
// taskbar alert and a desktop note for each kind of event the player has left on (Settings >
// Notifications). Nothing is said while one of the program's windows is active: the player
// sees it there. Peers decide how often these events happen, so each kind says something at
// most once per kMinimumGap.
#pragma once

#include "core/Timing.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>

namespace quorvane {

namespace platform {
class DesktopNotifier;
}
class Buddies;
class ConfigStore;
class Lobby;
class MenuEntry;
class RoomServerWindow;
class RoomWindow;

enum class NotificationKind {
    RoomMembers,    // someone joins or leaves the room the player hosts
    EveryoneReady,  // every member of the player's room is ready
    HostLaunched,   // the host of the room the player is in launches the game
    Mention,        // someone else writes the player's nickname in a chat
    BuddySignedIn,
};
inline constexpr int kNotificationKinds = 5;

class Notifications : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kMenuCaption = "Notifications";
    static constexpr timing::Milliseconds kMinimumGap{3000};

    // notifier: null where there is no desktop to tell (the taskbar alert still asks).
    Notifications(ConfigStore& config, Buddies& buddies, MenuEntry& menuBar,
                  platform::DesktopNotifier* notifier, QObject* parent = nullptr);

    static QString caption(NotificationKind kind);

    // Whether the player wants to hear of this kind: all on until switched off, but for a
    // buddy's sign-in, which is on while the player has buddies until switched either way.
    bool isOn(NotificationKind kind) const;
    void setOn(NotificationKind kind, bool on);
    MenuEntry& menuEntry(NotificationKind kind) { return *m_entries[index(kind)]; }

    // Whether one of the program's windows has the focus (the views report it).
    void setProgramActive(bool active) { m_programActive = active; }
    bool isProgramActive() const { return m_programActive; }

    // Something of this kind happened: tells the player when it is on, the program is in the
    // background and this kind has not spoken within kMinimumGap. Returns whether it told.
    bool raise(NotificationKind kind, const QString& body);

    // Listens to the windows where the events happen.
    void watch(Lobby& lobby, RoomServerWindow& roomServer, RoomWindow& room);

  Q_SIGNALS:
    // The player was told: the taskbar should draw the eye to the program.
    void told(NotificationKind kind, const QString& body);

  private:
    static int index(NotificationKind kind) { return static_cast<int>(kind); }
    static QString key(NotificationKind kind);
    void syncEntry(NotificationKind kind);
    void watchRoomServer(RoomServerWindow& roomServer);

    ConfigStore& m_config;
    Buddies& m_buddies;
    platform::DesktopNotifier* m_notifier;
    std::array<MenuEntry*, kNotificationKinds> m_entries{};
    std::array<QElapsedTimer, kNotificationKinds> m_lastRaised;
    bool m_programActive = true;
    bool m_everyoneWasReady = false;
};

// Whether text names nickname as a word of its own, in any letter case ("hi Bob!" names "bob",
// "bobby" does not).
bool mentions(const QString& text, const QString& nickname);

}  // namespace quorvane
