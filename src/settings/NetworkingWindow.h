// The "Multiplayer and networking" window: the player's nicknames, the game and room ports, and
// whether the ports are opened on the router by UPnP. Other windows read its fields as they are
// at the moment (the room port, the game port, the in-game nickname), so the fields, not the
// file, are the live values while the program runs.
#pragma once

#include "elements/Field.h"
#include "elements/TickBox.h"
#include "roomdata/RoomPorts.h"
#include "settings/SettingsWindow.h"

#include <QStringList>

namespace quorvane {

class ConfigStore;
class Lobby;
class MenuEntry;

class NetworkingWindow : public SettingsWindow {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Multiplayer and networking";
    static constexpr const char* kDesignedNickname = "Build-game player";
    static constexpr const char* kDesignedInGameNickname = "RuvovUduvi";
    static constexpr int kNicknameMaxLength = 32;
    static constexpr int kInGameNicknameMaxLength = 10;
    static constexpr int kPortMaxLength = 5;

    NetworkingWindow(ConfigStore& config, MenuEntry& mainMenuBar, Lobby& lobby,
                     QObject* parent = nullptr);

    // Page "Player profile".
    Field& nicknameField() { return m_nickname; }
    Field& inGameNicknameField() { return m_inGameNickname; }
    // Page "Networking".
    Field& gamePortField() { return m_gamePort; }
    Field& roomPortField() { return m_roomPort; }
    TickBox& upnpBox() { return m_upnp; }

    static QStringList pageCaptions();
    static QString loginNote();
    // The read-only note on the "Networking" page, line by line.
    static QStringList portForwardingNote();

  protected:
    void load() override;
    void save() override;

  private:
    Lobby& m_lobby;
    Field m_nickname{QString::fromLatin1(kDesignedNickname)};
    Field m_inGameNickname{QString::fromLatin1(kDesignedInGameNickname)};
    Field m_gamePort{QString::fromLatin1(kDesignedGamePort)};
    Field m_roomPort{QString::fromLatin1(kDesignedRoomPort)};
    TickBox m_upnp{QStringLiteral("Enable automatic port forwarding, using UPnP."), true};
};

}  // namespace quorvane
