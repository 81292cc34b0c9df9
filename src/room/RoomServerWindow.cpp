/*
 * Runs the host's room window around a RoomServer. The constructor links the server, advertiser,
 * map file server, room-map watcher, pings and host launch to one another through signals and
 * callbacks. onShown rebuilds the member and settings tables from the shared room choices, opens
 * the server, starts it listening if it is not already, starts the map file server and the map
 * watcher, then presses Advertise. Later room changes reach the master server through
 * requestListingUpdate, which spaces them out with a single-shot timer and the time of the last
 * send. onClosed stops each timer and helper, withdraws the listing, closes the server and saves
 * the window size.
 */
#include "room/RoomServerWindow.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/MapName.h"
#include "core/ProgramFolder.h"
#include "core/Timing.h"
#include "elements/Dialogs.h"
#include "lobby/Lobby.h"
#include "location/CountryLookup.h"
#include "platform/LocalAddress.h"
#include "platform/OsDescription.h"
#include "room/RoomSettingsBuilder.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <optional>

namespace quorvane {

namespace {

// Keys under kSizeSection where the window's last size is kept between runs.
const QString kHeightKey = QStringLiteral("Main height");
const QString kWidthKey = QStringLiteral("Main width");
constexpr QSize kMinimumSize(600, 450);
// Room passwords are at most this long; the listing never carries more.
constexpr int kPasswordMaxLength = 38;

// Trims whitespace and reads base 10, so " 640 " gives 640, while "", "abc" or "640px" give
// nothing and the caller keeps its current size.
std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Qt's toStdString gives the UTF-8 bytes of the text, the form the listing fields carry.
std::string wire(const QString& text) {
    return text.toStdString();
}

}  // namespace

// Members are built in declaration order, and several of the lambdas here reach members declared
// later, so they must only run after construction. The launch's showing callback gives 0 while the
// window is hidden and the current showing number otherwise.
RoomServerWindow::RoomServerWindow(Shared shared, QObject* parent)
    : WindowLogic(QString::fromLatin1(kTitle), QSize(900, 600), parent),
      m_shared(shared),
      m_mainControls(shared.mainMenuBar, shared.lobby),
      m_advertiser(shared.lobby, shared.link, m_log, [this] { return listing(); }),
      m_mapFiles(shared.config, m_log, [this] { return m_server.settings(); }),
      m_roomMap([this](const QString& line) { m_log.append(line); }),
      m_pings(m_members, m_server,
              countryDatabaseCandidates(programFolder(QCoreApplication::applicationDirPath()))),
      m_hostLaunch(
          {shared.config, shared.dialogs, m_log, m_members, m_server, m_launch,
           shared.lobby.getRoomsListButton(), m_recordDemo, shared.roomKind, shared.roomChoices,
           shared.yangMark, [this] { return isShown() ? showing() : quint64{0}; },
           [this](const QString& value) { setInGame(value); }, [this] { requestFocus(); }}) {
    setMinimumSize(kMinimumSize);
    connect(&m_server, &RoomServer::logLine, &m_log, &MessageLog::append);
    // Row 0 is the host, so the search starts at row 1. Two members on one address give "Ann or
    // Bo", and an address with no member gives an empty name.
    m_mapFiles.setPeerName([this](const QString& address) {
        // Members behind one router share an address; the line names them all.
        QStringList names;
        for (int row = 1; row < m_members.rowCount(); ++row) {
            if (m_members.cell(row, membercol::kRemoteIps) == address) {
                names.append(m_members.cell(row, membercol::kNicknames));
            }
        }
        return names.join(QStringLiteral(" or "));
    });
    connect(&m_server, &RoomServer::settingsChanged, this, &RoomServerWindow::showSettings);
    connect(&m_server, &RoomServer::memberAdded, this, [this] { Q_EMIT countryLookupRequested(); });
    connect(&m_server, &RoomServer::listingRefreshed, this,
            &RoomServerWindow::requestListingUpdate);
    // A hash that finishes after the window closed is not passed on, so a closed server is never
    // given a map.
    connect(&m_roomMap, &HostRoomMap::announced, this, [this](const net::RoomMapAnnouncement& map) {
        if (isShown()) {
            m_server.setRoomMap(map);
        }
    });
    // One pending update at most; requestListingUpdate starts it for the rest of the gap.
    m_listingUpdate.setSingleShot(true);
    m_listingUpdate.setTimerType(Qt::PreciseTimer);
    connect(&m_listingUpdate, &QTimer::timeout, this, &RoomServerWindow::sendListingUpdate);
    connect(&m_probe, &QTimer::timeout, this, &RoomServerWindow::probeDue);
    // The probe timer's ticks reach the pings through probeDue, so anything else connected to that
    // signal sees each probe too.
    connect(this, &RoomServerWindow::probeDue, &m_pings, &HostRoomPings::HostPingClients);
    connect(&m_pings, &HostRoomPings::echoUnavailable, &m_log, &MessageLog::append);
    connect(&m_pings, &HostRoomPings::countryDatabaseMissing, &m_log, &MessageLog::append);
    connect(this, &RoomServerWindow::countryLookupRequested, &m_pings,
            &HostRoomPings::HostRoomGetCountryList);
    connect(&shared.lobby, &Lobby::remoteAddressReceived, this,
            &RoomServerWindow::ClientUpdateRemoteIP);
    connect(&shared.lobby, &Lobby::reconnected, this, &RoomServerWindow::relistAfterReconnect);
}

RoomServerWindow::~RoomServerWindow() = default;

// Each showing starts from scratch: chat, in-game state, title, tables and server room are rebuilt
// from the current choices.
void RoomServerWindow::onShown() {
    timing::start(m_probe, timing::kPing);
    applySavedSize();

    m_chatEntry.clear();
    m_inGame = QStringLiteral("No");
    RoomChoices& choices = m_shared.roomChoices;
    const RoomKind kind = m_shared.roomKind;
    setTitle(choices.roomName);

    m_settingsList.clear();
    // The host row must exist before the room's settings are built, since they are built from the
    // member count.
    addHostRow();

    RoomServer::Room room;
    room.hostNickname = m_shared.lobby.nickname().text();
    room.sourcePortName = choices.sourcePortName;
    room.announcedGameType = choices.announcedGameType;
    room.maxPlayers = choices.maxPlayers.toInt();
    room.settings = makeRoomSettings(kind, choices, m_members.rowCount());
    room.isPrivate = choices.passwordEnabled;
    // Cut to the same length the listing sends, so the password checked at the door matches the
    // one listed.
    room.password = choices.password.left(kPasswordMaxLength);
    m_server.open(room);  // shows the settings and starts the keep-alive timer
    m_recordDemo.setShown(kind == RoomKind::hDuke);
    // NBlood rooms list empty game type and skill fields.
    if (kind == RoomKind::NBlood) {
        choices.gameType.clear();
        choices.skill.clear();
    }

    m_passwordEnabled = choices.passwordEnabled;

    m_shared.lobby.sendButton().setEnabled(true);
    m_shared.lobby.chatEntry().setEnabled(true);

    // The log is cleared and the port opened only when the server is not already listening.
    if (!m_server.isListening()) {
        m_log.reset();
        m_server.listen(m_shared.roomPort.text());
    }
    m_mapFiles.start(m_mapFilePort);  // logs why when it cannot
    watchRoomMap();
    pressAdvertise();
}

void RoomServerWindow::watchRoomMap() {
    // Hashed on a worker: a map may be large, and the room is open meanwhile.
    const RoomSettings& settings = m_server.settings();
    // The size checks keep the map row from being read when the settings have none.
    const MapRequestKind* kind =
        settings.size() > roomrow::kMap ? mapRequestKindForGame(roomGame(settings)) : nullptr;
    const QString name = settings.size() > roomrow::kMap ? roomMap(settings) : QString();
    // Stopping here ensures an earlier showing's map is not watched for a stock map, an unknown
    // game or an unsuitable file name.
    if (kind == nullptr || !isUserMapName(name) || !isSafeMapFileName(name)) {
        m_roomMap.stop();
        return;
    }
    m_roomMap.watch(
        userMapPath(m_shared.config.readText(configsection::kUsermaps, kind->folderKey), name),
        name);
}

void RoomServerWindow::pressAdvertise() {
    // A room nobody can join would only waste the time of whoever picks it from the list.
    if (!m_server.isListening() && !m_advertiser.isListed()) {
        m_log.append(QString::fromLatin1(kNotAdvertised));
        return;
    }
    m_advertiser.pressAdvertise();
}

// Height is applied first with the current width, and width only when it too is valid: height
// "700" with width "abc" keeps the current width at 700 high. Missing, zero or negative values
// change nothing.
void RoomServerWindow::applySavedSize() {
    if (!m_shared.config.exists()) {
        return;
    }
    const QString section = QString::fromLatin1(kSizeSection);
    const auto height = parseInteger(m_shared.config.readText(section, kHeightKey));
    if (!height || *height <= 0) {
        return;
    }
    requestResize(QSize(currentSize().width(), *height));
    const auto width = parseInteger(m_shared.config.readText(section, kWidthKey));
    if (!width || *width <= 0) {
        return;
    }
    requestResize(QSize(*width, *height));
}

void RoomServerWindow::addHostRow() {
    MemberTable::Person host;
    host.nickname = m_shared.lobby.nickname().text();
    host.osDescription = platform::OsDescription::ofThisMachine().text();
    host.remoteAddress = QStringLiteral(" ");  // until the master server tells us
    host.localAddress = platform::localIPv4Address();
    host.team = m_shared.roomChoices.team;
    host.udpPort = m_shared.gamePort.text();
    m_members.resetWithHost(host);
}

void RoomServerWindow::showSettings() {
    m_settingsList.clear();
    for (const RoomSettingsRow& row : m_server.settings()) {
        m_settingsList.addRow({row.caption, row.value});
    }
}

net::RoomAdvertisement RoomServerWindow::listing() const {
    const RoomChoices& choices = m_shared.roomChoices;
    const RoomSettings& settings = m_server.settings();
    net::RoomAdvertisement room;
    room.hostNickname = wire(m_shared.lobby.nickname().text());
    // Taken from the flag saved when the room opened, not from the choices as they may stand now.
    room.passwordProtected = m_passwordEnabled ? "1" : "0";
    room.roomPort = wire(m_shared.roomPort.text());
    room.roomName = wire(choices.roomName);
    room.game = m_shared.roomKind == RoomKind::NBlood ? "Blood Game" : "Duke Nukem 3D";
    room.sourcePort = wire(choices.sourcePortName);
    room.players = wire(roomPlayersValue(m_members.rowCount(), choices.maxPlayers));
    // Left empty when the settings hold no map row.
    room.map = settings.size() > roomrow::kMap ? wire(settings[roomrow::kMap].value) : "";
    room.gameType = wire(choices.gameType);
    room.skill = wire(choices.skill);
    room.inGame = wire(m_inGame);
    room.password = wire(choices.password.left(kPasswordMaxLength));
    return room;
}

void RoomServerWindow::setInGame(const QString& value) {
    // An unchanged value sends nothing, so repeated reports of the same state do not flood the
    // master server.
    if (value == m_inGame) {
        return;
    }
    m_inGame = value;
    // Players looking for a game see at once that this one has started or ended.
    requestListingUpdate();
}

void RoomServerWindow::requestListingUpdate() {
    if (m_listingUpdate.isActive()) {
        return;  // the update due takes the listing as it stands then
    }
    // If the gap were 1000 ms and the last update went 300 ms ago, the timer starts for 700 ms. A
    // listing never sent yet counts as a full gap old and goes at once.
    const qint64 gap = timing::scaled(timing::kListingUpdateGap);
    const qint64 since = m_lastListingUpdate.isValid() ? m_lastListingUpdate.elapsed() : gap;
    if (since >= gap) {
        sendListingUpdate();
    } else {
        m_listingUpdate.start(static_cast<int>(gap - since));
    }
}

void RoomServerWindow::sendListingUpdate() {
    // Stopped first so a direct call also cancels a pending one, keeping one send per gap.
    m_listingUpdate.stop();
    if (!isShown() || !m_server.isListening()) {
        return;
    }
    // Sent whether or not the host withdrew the room by hand: a change lists it again. The
    // master server replaces the room's earlier listing in place, so it is never withdrawn.
    m_advertiser.AdvertiseRoom();
    // Restarted only after a send, so a skipped update does not delay the next one.
    m_lastListingUpdate.start();
}

void RoomServerWindow::pressSend() {
    // The typed text stays in the entry when the server does not accept it, so it can be sent
    // again.
    if (m_server.ServerRoomSendChatMessageToClientsTyped(m_chatEntry.text())) {
        m_chatEntry.clear();
    }
}

void RoomServerWindow::pressLaunch() {
    // Ignored while hidden or while a launch is already under way, so one press starts one launch.
    if (!isShown() || m_hostLaunch.isUnderWay()) {
        return;
    }
    // Members must have checked their copies against the map the host will play.
    if (const QString refusal = m_roomMap.launchRefusal(); !refusal.isEmpty()) {
        m_log.append(refusal);
        return;
    }
    Q_EMIT launchRequested();
    m_hostLaunch.press();
}

void RoomServerWindow::ClientUpdateRemoteIP(const QString& address) {
    // The cell goes out to every member in the member list: anything but an address (a "~"
    // would shift the members' columns, a long text would make the line too long for them) is
    // kept out of it.
    const bool isAddress = !QHostAddress(address).isNull();
    // Row 0 is the host row built by addHostRow; its placeholder is replaced only by a real
    // address.
    if (isShown() && isAddress && m_members.rowCount() > 0) {
        m_members.setCell(0, membercol::kRemoteIps, address);
    }
    // Requested whatever the address was, so the members' countries are looked up again either
    // way.
    Q_EMIT countryLookupRequested();
}

void RoomServerWindow::relistAfterReconnect() {
    if (!isShown() || !m_advertiser.isListed()) {
        return;
    }
    // The showing number ties both timers to this room; if it closed or another opened meanwhile,
    // neither press happens.
    const quint64 room = showing();
    const int pause = timing::scaled(timing::kReadvertisePause);
    QTimer::singleShot(pause, Qt::PreciseTimer, this, [this, room, pause] {
        if (!isShowing(room)) {
            return;
        }
        // The first press withdraws the listed room, the second, a pause later, lists it again.
        pressAdvertise();
        QTimer::singleShot(pause, Qt::PreciseTimer, this, [this, room] {
            if (isShowing(room)) {
                pressAdvertise();
            }
        });
    });
}

void RoomServerWindow::onClosed() {
    m_probe.stop();
    m_pings.stop();
    m_roomMap.stop();
    // Invalidating the last-send time lets the next showing's first listing update go out at once.
    m_listingUpdate.stop();
    m_lastListingUpdate.invalidate();
    m_advertiser.StopAdvertising();
    // The advertiser stops listing and then forgets the room before the server drops its members.
    m_advertiser.forget();
    m_server.close();
    m_mapFiles.stop();
    saveSize();
    // Hidden: the main window is the player's again.
    m_mainControls.restore();
}

void RoomServerWindow::saveSize() {
    const QString section = QString::fromLatin1(kSizeSection);
    const QSize size = currentSize();
    // Width is written only if height was, and either failure shows one warning.
    const bool saved =
        m_shared.config.writeText(section, kHeightKey, QString::number(size.height())) &&
        m_shared.config.writeText(section, kWidthKey, QString::number(size.width()));
    if (!saved) {
        m_shared.dialogs.showMessage(title(),
                                     QStringLiteral("Unable to save to the config file quorv.cfg"),
                                     Dialogs::Icon::Warning);
    }
}

}  // namespace quorvane
