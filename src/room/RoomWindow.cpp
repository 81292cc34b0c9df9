#include "room/RoomWindow.h"

#include "core/ConfigStore.h"
#include "core/ProgramFolder.h"
#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "launch/LaunchInputs.h"
#include "location/CountryLookup.h"
#include "net/Fields.h"
#include "net/RoomMessages.h"
#include "platform/LocalAddress.h"
#include "platform/OsDescription.h"
#include "room/RoomChatText.h"
#include "roomdata/RoomSettings.h"

#include <QCoreApplication>
#include <QHash>

namespace quorvane {

namespace {

const QString kHeightKey = QStringLiteral("Main height");
const QString kWidthKey = QStringLiteral("Main width");
constexpr QSize kDesignedSize(900, 631);
constexpr QSize kMinimumSize(600, 631);

const QString kHDuke = QStringLiteral("hDuke");
const QString kNetDuke32 = QStringLiteral("NetDuke32");
const QString kNBlood = QStringLiteral("NBlood");

std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

net::Fields fieldsOf(const QString& line) {
    return net::Fields::split(line.toStdString());
}

QStringList teams(int count) {
    QStringList names;
    for (int team = 1; team <= count; ++team) {
        names.append(QStringLiteral("Team %1").arg(team));
    }
    return names;
}

}  // namespace

RoomWindow::RoomWindow(Context context, QObject* parent)
    : WindowLogic(QString::fromLatin1(kTitle), kDesignedSize, parent),
      m_context(std::move(context)),
      m_mapAgreement(
          m_context.config, [this](const QString& line) { appendBounded(m_roomLog, line); },
          [this] { return roomSettingsOf(m_settings); }),
      m_pings(
          m_members, [this] { return m_link.data(); },
          countryDatabaseCandidates(programFolder(QCoreApplication::applicationDirPath()))) {
    setMinimumSize(kMinimumSize);
    m_team.setEnabled(false);

    timing::setInterval(m_connectionWatch, timing::kConnectionWatch);
    connect(&m_connectionWatch, &QTimer::timeout, this, &RoomWindow::connectionWatch);
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        m_closeTimer.stop();
        close();
    });
    connect(&m_probeTimer, &QTimer::timeout, this, &RoomWindow::probeDue);
    connect(this, &RoomWindow::probeDue, &m_pings, &MemberRoomPings::ClientPingClients);
    connect(&m_pings, &MemberRoomPings::echoUnavailable, this,
            [this](const QString& line) { appendBounded(m_roomLog, line); });
    connect(&m_pings, &MemberRoomPings::countryDatabaseMissing, this,
            [this](const QString& line) { appendBounded(m_roomLog, line); });
    connect(this, &RoomWindow::tcpPingReceived, &m_pings, &MemberRoomPings::TCPPingReply);
    connect(this, &RoomWindow::countryLookupDue, &m_pings,
            &MemberRoomPings::ClientRoomGetCountryList);
    connect(&m_team, &ChoiceList::chosenByUser, this, [this](int position) {
        if (position >= 0 && position < m_team.entries().size()) {
            ClientSendTeamSelection(m_team.entries().at(position));
        }
    });
    connect(&m_mapAgreement, &MapAgreement::notReadyWanted, this,
            &RoomWindow::SendToServerClientNotReady);
    connect(&m_mapAgreement, &MapAgreement::refetchWanted, this, [this] {
        m_ready.setEnabled(false);
        ClientUserMapCheckFileTransfer();
    });
    // Until the map transfer provides its check, there is nothing to wait for.
    m_mapCheck = [](const JoinTarget&, std::function<void()> done) { done(); };
}

RoomWindow::~RoomWindow() = default;

void RoomWindow::openFor(const JoinTarget& target) {
    if (isShown()) {
        show();  // already in a room: only brought to the front
        return;
    }
    m_joinTarget = target;
    show();
}

void RoomWindow::onShown() {
    const quint64 opening = showing();
    timing::start(m_probeTimer, timing::kPing);
    applySize();

    m_ready.setEnabled(false);
    timing::setInterval(m_connectionWatch, timing::kConnectionWatch);
    m_chatEntry.clear();
    m_rawLog.reset();
    m_roomLog.reset();
    m_members.clear();
    m_settings.clear();
    // A team chosen in an earlier room means nothing in this one.
    m_team.setEntries({});
    m_team.setEnabled(false);
    m_readyState = false;
    m_ownRemotePort.clear();
    m_announcedGameType.clear();
    m_sourcePortName = m_joinTarget.sourcePort;
    m_pendingSettings.reset();
    m_pendingMembers.reset();
    m_hostAnnounced = false;
    m_hostExtensions.clear();
    m_passwordBoxOpen = false;
    m_mapAgreement.reset(m_joinTarget.downloadedMapPath);

    applyShownControls(m_joinTarget.sourcePort);

    m_link = new RoomLink(this);
    connect(m_link, &RoomLink::connected, this, &RoomWindow::linkConnected);
    connect(m_link, &RoomLink::connectFailed, this, &RoomWindow::linkFailed);
    connect(m_link, &RoomLink::lineReceived, this, &RoomWindow::dispatch);
    connect(m_link, &RoomLink::closed, this,
            [this] { appendBounded(m_roomLog, QString::fromLatin1(kDisconnectedLine)); });
    if (!m_link->connectTo(m_joinTarget)) {
        // Not a port or no address: there is nothing to connect to, as with a refusing host.
        linkFailed();
    }

    ClientUserMapCheckFileTransfer();
    timing::singleShot(timing::kCheckGameTypeDelay, this,
                       [this, opening] { CheckGameType(opening); });
}

void RoomWindow::onClosed() {
    m_probeTimer.stop();
    m_pings.stop();
    saveSize();
    m_connectionWatch.stop();
    m_closeTimer.stop();
    m_updatesScheduled = false;
    m_pendingSettings.reset();
    m_pendingMembers.reset();
    m_mapAgreement.reset();
    if (m_link) {
        RoomLink* link = m_link;
        m_link = nullptr;
        // A host of ours then logs a departure, not a lost connection.
        const bool sayGoodbye = link->isConnected() && hostSpeaks(net::kEventsExtension);
        if (sayGoodbye) {
            link->sendLine(text(net::buildQuorvaneLeaving()));
        }
        link->close(sayGoodbye);
        link->disconnect(this);
        link->deleteLater();
    }
    if (m_context.setMainMenusEnabled) {
        m_context.setMainMenusEnabled(true);
    }
}

void RoomWindow::applySize() {
    if (!m_context.config.exists()) {
        return;
    }
    const QString section = QString::fromLatin1(kSizeSection);
    // The height goes first: a good height with a bad or missing width is kept.
    const auto height = parseInteger(m_context.config.readText(section, kHeightKey));
    if (!height || *height <= 0) {
        return;
    }
    requestResize(QSize(currentSize().width(), *height));
    const auto width = parseInteger(m_context.config.readText(section, kWidthKey));
    if (!width || *width <= 0) {
        return;
    }
    requestResize(QSize(*width, *height));
}

void RoomWindow::saveSize() {
    const QString section = QString::fromLatin1(kSizeSection);
    const QSize size = currentSize();
    const bool saved =
        m_context.config.writeText(section, kHeightKey, QString::number(size.height())) &&
        m_context.config.writeText(section, kWidthKey, QString::number(size.width()));
    if (!saved) {
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QStringLiteral("Unable to save to the config file quorv.cfg"),
                                      Dialogs::Icon::Warning);
    }
}

void RoomWindow::applyShownControls(const QString& sourcePortName) {
    bool hDukeOnly = false;
    bool team = false;
    if (sourcePortName == kHDuke) {
        hDukeOnly = team = true;
    } else if (sourcePortName == kNetDuke32) {
        team = true;
    } else if (sourcePortName != kNBlood) {
        return;
    }
    m_spectator.setShown(hDukeOnly);
    m_recordDemo.setShown(hDukeOnly);
    m_team.setShown(team);
}

void RoomWindow::setTeamChoices(const QStringList& names) {
    m_team.setEntries(names);
    m_team.setEnabled(!names.isEmpty());
}

void RoomWindow::fillTeamsFor(const QString& gameType, bool onlyWhenEmpty) {
    const bool fill = !onlyWhenEmpty || m_team.entries().isEmpty();
    if (gameType == QStringLiteral("Team Dukematch")) {
        if (fill) {
            setTeamChoices(teams(9));
        }
    } else if (gameType == QStringLiteral("Team Dukematch (Special Respawn)")) {
        if (fill) {
            setTeamChoices(teams(2));
        }
    } else if (gameType == QStringLiteral("Dukematch (Spawn)") ||
               gameType == QStringLiteral("Cooperative") ||
               gameType == QStringLiteral("Dukematch (No Spawn)")) {
        setTeamChoices({});
    }
}

void RoomWindow::linkConnected() {
    appendBounded(m_roomLog, QString::fromLatin1(kConnectedLine));
    if (isLinkConnected()) {
        ClientSendUserInfo();
        // Right behind the introduction, where a host of ours looks for it.
        m_link->sendLine(text(net::buildQuorvaneRoomExtensions(extensions())));
        m_link->sendLine(text(net::buildClientRequestsRemotePort()));
    }
    if (m_context.setMainMenusEnabled) {
        m_context.setMainMenusEnabled(false);
    }
    m_connectionWatch.start();
}

void RoomWindow::linkFailed() {
    m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                  QString::fromLatin1(kUnableToConnect), Dialogs::Icon::Error);
    timing::start(m_closeTimer, timing::kCloseDelay);
}

void RoomWindow::appendBounded(MessageLog& log, const QString& line) {
    log.append(line);
    if (log.lines().size() > 2 * kMaxLogLines) {
        log.reset(log.lines().mid(log.lines().size() - kMaxLogLines));
    }
}

void RoomWindow::dispatch(const QString& line) {
    if (!isShown()) {
        return;
    }
    appendBounded(m_rawLog, line);
    const net::Fields fields = fieldsOf(line);
    const std::string& keyword = fields.keyword();
    // A burst of list updates is applied once, as its latest; anything else first brings the
    // lists up to date, so every line still acts on the lists in the order the host sent them.
    if (keyword == net::kRoomSettingsUpdate) {
        m_pendingSettings = line;
        scheduleUpdates();
        return;
    }
    if (keyword == net::kUserRoomSettingsUpdate) {
        m_pendingMembers = line;
        scheduleUpdates();
        return;
    }
    applyPendingUpdates();
    if (dispatchExtension(fields)) {
        return;
    }

    if (keyword == net::kYourGameTypeIs) {
        const net::GameTypeAnswer answer = net::parseYourGameTypeIs(fields);
        m_sourcePortName = text(answer.sourcePortName);
        m_announcedGameType = text(answer.gameType);
        UpdateClientGameType();
    } else if (keyword == net::kRoomIsFull) {
        m_connectionWatch.stop();
        close();
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QString::fromLatin1(kRoomIsFull), Dialogs::Icon::Information);
    } else if (keyword == net::kYourRemotePortIs) {
        m_ownRemotePort = text(net::parseYourRemotePortIs(fields));
    } else if (keyword == net::kTimeToLaunchGame) {
        if (m_mapAgreement.blocksLaunch()) {
            appendBounded(m_roomLog, QString::fromLatin1(kMapDiffers));
            SendToServerClientNotReady();
            return;
        }
        Q_EMIT launchRequested();
    } else if (keyword == net::kRoomChat) {
        ClientRoomRecieveChatMessage(line);
    } else if (keyword == net::kTCPPing) {
        Q_EMIT tcpPingReceived(line);
    }
}

void RoomWindow::scheduleUpdates() {
    if (m_updatesScheduled) {
        return;
    }
    m_updatesScheduled = true;
    const quint64 current = showing();
    QMetaObject::invokeMethod(
        this,
        [this, current] {
            if (isShowing(current)) {
                applyPendingUpdates();
            }
        },
        Qt::QueuedConnection);
}

void RoomWindow::applyPendingUpdates() {
    m_updatesScheduled = false;
    // The host sends settings before members whenever it sends both, so this order keeps it.
    if (m_pendingSettings) {
        const QString line = *m_pendingSettings;
        m_pendingSettings.reset();
        UpdateClientRoomSettings(line);
    }
    if (m_pendingMembers) {
        const QString line = *m_pendingMembers;
        m_pendingMembers.reset();
        ClientRoomUserListUpdateFromServerRoom(line);
    }
}

void RoomWindow::connectionWatch() {
    if (!isLinkConnected()) {
        // Parked while the message is open, so it does not fire again.
        timing::setInterval(m_connectionWatch, timing::kConnectionWatchParked);
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QString::fromLatin1(kLostConnection), Dialogs::Icon::Error);
        close();
        return;
    }
    if (m_settings.rowCount() > roomrow::kSourcePort &&
        m_settings.cell(roomrow::kSourcePort, 0) == QStringLiteral("SourcePort")) {
        const QString sourcePort = m_settings.cell(roomrow::kSourcePort, 1);
        if (sourcePort == kHDuke || sourcePort == kNetDuke32) {
            applyShownControls(sourcePort);
        }
    }
}

void RoomWindow::pressReady() {
    if (!isLinkConnected() || !m_ready.isEnabled()) {
        return;
    }
    if (m_readyState) {
        SendToServerClientNotReady();
    } else {
        SendToServerClientReady();
    }
}

void RoomWindow::pressSend() {
    ClientRoomSendChatMessage();
}

void RoomWindow::endMapCheck() {
    m_ready.setEnabled(true);
    m_mapAgreement.mapCheckEnded();
}

// --- tasks ---

void RoomWindow::ClientSendUserInfo() {
    if (!isLinkConnected()) {
        return;
    }
    const net::MemberIntroduction member{
        m_context.nickname().toStdString(),
        platform::OsDescription::ofThisMachine().text().toStdString(),
        platform::localIPv4Address().toStdString(), m_context.gamePort().toStdString()};
    m_link->sendLine(text(net::buildAddUserToList(member)));
}

void RoomWindow::CheckGameType(quint64 opening) {
    if (isShowing(opening) && isLinkConnected()) {
        m_link->sendLine(text(net::buildClientSentGetGameType()));
    }
}

void RoomWindow::SendToServerClientReady() {
    if (isLinkConnected() && m_link->sendLine(text(net::buildClientSentReadyMessage()))) {
        m_readyState = true;
    }
}

void RoomWindow::SendToServerClientNotReady() {
    if (isLinkConnected() && m_link->sendLine(text(net::buildClientSentNotReadyMessage()))) {
        m_readyState = false;
    }
}

void RoomWindow::ClientSendTeamSelection(const QString& team) {
    if (isLinkConnected() && net::isTeamName(team.toStdString())) {
        m_link->sendLine(text(net::buildClientSentTeamChanged(team.toStdString())));
    }
}

void RoomWindow::ClientRoomSendChatMessage() {
    if (!isLinkConnected() || m_chatEntry.text().isEmpty()) {
        return;
    }
    const QString typed = m_chatEntry.text();
    const net::ChatLine chat{m_context.nickname().toStdString(), typed.toStdString()};
    // The own line appears when the host relays it back, as the others read it; a text that did
    // not go out stays.
    if (m_link->sendLine(text(net::buildRoomChat(chat)))) {
        m_chatEntry.clear();
        if (!m_chatHintGiven && chatTextAsReceived(typed) != typed) {
            m_chatHintGiven = true;
            appendBounded(m_roomLog, QString::fromLatin1(kChatTextHint));
        }
    }
}

void RoomWindow::UpdateClientRoomSettings(const QString& line) {
    if (!isLinkConnected() || m_memberGameRunning) {
        return;
    }
    const std::vector<net::SettingsRow> rows = net::parseRoomSettingsUpdate(fieldsOf(line));
    m_settings.clear();
    const int count = std::min(static_cast<int>(rows.size()), kMaxSettingsRows);
    for (int row = 0; row < count; ++row) {
        m_settings.addRow({text(rows[row].caption), text(rows[row].value)});
    }
    // Only an hDuke room has this many rows, with its game type at a fixed place. A team
    // already chosen survives updates of the same game type.
    if (m_settings.rowCount() == kMaxSettingsRows) {
        fillTeamsFor(m_settings.cell(roomrow::kGameType, 1), true);
    }
}

void RoomWindow::ClientRoomUserListUpdateFromServerRoom(const QString& line) {
    if (!isLinkConnected()) {
        return;
    }
    const std::vector<net::MemberRow> rows = net::parseUserRoomSettingsUpdate(fieldsOf(line));
    // A person whose address did not change keeps the ping and place measured for them: a new
    // list comes with every Ready or team change, and must not blank them until the next pass.
    struct Reading {
        QString ping;
        QString location;
        int flag = Table::kNoImage;
    };
    QHash<QString, Reading> readings;
    const auto key = [](const QString& address, const QString& port) {
        return address + u'\n' + port;
    };
    for (int row = 0; row < m_members.rowCount(); ++row) {
        readings.insert(
            key(m_members.cell(row, membercol::kRemoteIps),
                m_members.cell(row, membercol::kRemotePort)),
            {m_members.cell(row, membercol::kPing), m_members.cell(row, membercol::kLocation),
             m_members.cellImage(row, membercol::kLocation)});
    }
    m_members.clear();
    const int count = std::min(static_cast<int>(rows.size()), kMaxMemberRows);
    for (int index = 0; index < count; ++index) {
        const net::MemberRow& row = rows[index];
        const QString address = text(row.remoteAddress);
        const QString port = text(row.remotePort);
        const Reading reading =
            readings.value(key(address, port), {QStringLiteral("N/A"), QString(), Table::kNoImage});
        m_members.addRow({QString(), text(row.nickname), text(row.osDescription), address,
                          text(row.localAddress), text(row.team), port, text(row.udpPort),
                          reading.ping, reading.location},
                         row.ready ? MemberTable::kReadyIcon : MemberTable::kNotReadyIcon);
        if (reading.flag != Table::kNoImage) {
            m_members.setCellImage(m_members.rowCount() - 1, membercol::kLocation, reading.flag);
        }
    }
    ClientRoomGetCountryList();
}

void RoomWindow::UpdateClientGameType() {
    if (m_settings.rowCount() <= 1) {
        return;
    }
    applyShownControls(m_sourcePortName);
    if (m_sourcePortName == kHDuke && isLinkConnected()) {
        m_team.setEntries({});
        fillTeamsFor(m_announcedGameType, false);
    }
}

void RoomWindow::ClientRoomRecieveChatMessage(const QString& line) {
    const net::ChatLine chat = net::parseRoomChat(fieldsOf(line));
    appendBounded(m_roomLog, text(chat.nickname) + QStringLiteral(": ") + text(chat.text));
}

void RoomWindow::ClientUserMapCheckFileTransfer() {
    const quint64 opening = showing();
    m_mapCheck(m_joinTarget, [this, opening] {
        if (isShowing(opening)) {
            endMapCheck();
        }
    });
}

void RoomWindow::ClientRoomGetCountryList() {
    Q_EMIT countryLookupDue();
}

}  // namespace quorvane
