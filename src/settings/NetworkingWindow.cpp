/*
 * Loads and saves the networking window's five values under three configuration sections, and
 * keeps the main window's nickname in step with this window's field. load passes each field's
 * current text as the default, so a missing key leaves that field unchanged. save first replaces
 * nicknames that are too short, then writes the ports, the nicknames and the UPnP box. The static
 * texts supply the page captions and notes.
 */
#include "settings/NetworkingWindow.h"

#include "core/BuildConfig.h"
#include "core/ConfigStore.h"
#include "lobby/Lobby.h"
#include "settings/NicknameAlphabet.h"

namespace quorvane {

namespace {

// These are the names stored in the configuration file. Values saved under an earlier name are not
// read once a name changes.
const QString kNicknamesSection = QStringLiteral("Nicknames");
const QString kPortsSection = QStringLiteral("Configured Ports");
const QString kUpnpSection = QStringLiteral("UPnP");
const QString kLauncherNicknameKey = QStringLiteral("Launcher Nickname");
const QString kInGameNicknameKey = QStringLiteral("In-Game Nickname");
const QString kGamePortKey = QStringLiteral("UDPPort");
const QString kRoomPortKey = QStringLiteral("TCPPort");
const QString kUpnpKey = QStringLiteral("UPnP Checkbox");

}  // namespace

NetworkingWindow::NetworkingWindow(ConfigStore& config, MenuEntry& mainMenuBar, Lobby& lobby,
                                   QObject* parent)
    : SettingsWindow(QString::fromLatin1(kTitle), QSize(488, 491), config, mainMenuBar, lobby,
                     parent),
      m_lobby(lobby) {
    // The main window's nickname follows this one through every change: typing, loading, and
    // the "NoNick" the save step puts in.
    connect(&m_nickname, &Field::changed, this,
            [this] { m_lobby.nickname().setText(m_nickname.text()); });
}

QStringList NetworkingWindow::pageCaptions() {
    return {QStringLiteral("Player profile"), QStringLiteral("Networking")};
}

QString NetworkingWindow::loginNote() {
    return QStringLiteral(
        "Nickname has to be more than 2 characters long or you won't be able to login.");
}

// Each entry is one shown line, and an empty string is a blank line. The first line ends with a
// space and runs on into the next. The quoted port is literal text, not taken from kMapFilePort,
// so the two must change together.
QStringList NetworkingWindow::portForwardingNote() {
    return {
        QStringLiteral("When hosting a room, if you want to be able to send files to other "
                       "players such as the levels "),
        QStringLiteral("for the game."),
        QString(),
        QStringLiteral("Please make sure TCP port \"27020\" is forwarded."),
        QString(),
        QStringLiteral("You can still upload your UserMaps on the main website to resolve any"),
        QStringLiteral(
            "file transfer issues as no port forwarding is required if the map exists on"),
        QStringLiteral("the main website database."),
        QString(),
        QString::fromLatin1(build::kWebsiteUrl) + QStringLiteral(" - (Upload Maps here)."),
        QString(),
        QStringLiteral("Then they get automatically sent to anyone joining your room."),
    };
}

void NetworkingWindow::load() {
    // Only texts and the box: whether the nickname may still be edited is the lobby's call.
    m_nickname.setText(
        m_config.readText(kNicknamesSection, kLauncherNicknameKey, m_nickname.text()));
    m_inGameNickname.setText(
        m_config.readText(kNicknamesSection, kInGameNicknameKey, m_inGameNickname.text()));
    m_gamePort.setText(m_config.readText(kPortsSection, kGamePortKey, m_gamePort.text()));
    m_roomPort.setText(m_config.readText(kPortsSection, kRoomPortKey, m_roomPort.text()));
    // A missing key gives false here, while the box's designed state is ticked.
    m_upnp.setTicked(m_config.readBool(kUpnpSection, kUpnpKey, false));
}

void NetworkingWindow::save() {
    // The fields themselves are rewritten, so the changed handler also passes "NoNick" to the
    // lobby and the stored text matches what is shown. For example, "A" is stored and shown as
    // "NoNick".
    m_nickname.setText(nicknameToStore(m_nickname.text()));
    m_inGameNickname.setText(nicknameToStore(m_inGameNickname.text()));
    // Nothing is reported: a port that cannot be stored is still live in its field.
    static_cast<void>(m_config.writeText(kPortsSection, kGamePortKey, m_gamePort.text()));
    static_cast<void>(m_config.writeText(kPortsSection, kRoomPortKey, m_roomPort.text()));
    static_cast<void>(
        m_config.writeText(kNicknamesSection, kLauncherNicknameKey, m_nickname.text()));
    static_cast<void>(
        m_config.writeText(kNicknamesSection, kInGameNicknameKey, m_inGameNickname.text()));
    static_cast<void>(m_config.writeBool(kUpnpSection, kUpnpKey, m_upnp.isTicked()));
}

}  // namespace quorvane
