/*
 * Runs the member room window across its openings. The constructor wires the timers, the latency
 * probe, the team list and the map agreement once. Each opening resets the per-room state and
 * connects a fresh link, and each closing stops the timers, disposes of the link and gives the
 * main menus back. The window size is kept in the config file around these steps, and both room
 * logs stay bounded.
 */
#include "room/RoomWindow.h"

#include "core/ConfigStore.h"
#include "core/ProgramFolder.h"
#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "core/WireStrings.h"
#include "launch/LaunchInputs.h"
#include "location/CountryLookup.h"
#include "net/RoomMessages.h"

#include <QCoreApplication>

namespace quorvane {

using wirestrings::text;

namespace {

const QString kHeightKey = QStringLiteral("Main height");
const QString kWidthKey = QStringLiteral("Main width");
// The designed size goes to WindowLogic; the minimum keeps that height and lets the width shrink
// to 600.
constexpr QSize kDesignedSize(900, 631);
constexpr QSize kMinimumSize(600, 631);

// Trims and reads base 10, so " 640 " gives 640 while "" or "abc" give nothing; zero and negatives
// parse and are left for the caller to reject.
std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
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

    // Only the interval is set here; the watch starts once the link reports it is connected.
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
    // The position is checked first, since at() on an out-of-range index is not allowed.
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

// While the window is shown, a second join does not replace the target, so the room in use stays
// the one connected to.
void RoomWindow::openFor(const JoinTarget& target) {
    if (isShown()) {
        show();  // already in a room: only brought to the front
        return;
    }
    m_joinTarget = target;
    show();
}

// Every field is reset before the new link is made, so the first lines from the host act on empty
// lists and a fresh password and map state.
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
    // A failed start goes the same way as a refused connection: the error box, then the close
    // timer.
    if (!m_link->connectTo(m_joinTarget)) {
        // Not a port or no address: there is nothing to connect to, as with a refusing host.
        linkFailed();
    }

    ClientUserMapCheckFileTransfer();
    // The game type is asked for after a delay, and only if this same opening is still shown and
    // connected.
    timing::singleShot(timing::kCheckGameTypeDelay, this,
                       [this, opening] { CheckGameType(opening); });
}

void RoomWindow::onClosed() {
    m_probeTimer.stop();
    m_pings.stop();
    saveSize();
    m_connectionWatch.stop();
    m_closeTimer.stop();
    // Cleared along with the pending lines, so the next opening can schedule its own apply and
    // anything still queued finds nothing pending.
    m_updatesScheduled = false;
    m_pendingSettings.reset();
    m_pendingMembers.reset();
    m_mapAgreement.reset();
    if (m_link) {
        RoomLink* link = m_link;
        // Cleared before closing, so isLinkConnected() is false from here on; disconnecting keeps
        // late signals of the old link from reaching this window.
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
    // For example, a stored height of 700 with a width of "abc" resizes to the current width by
    // 700.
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
    // The && stops after a failed height write, so the width is not tried and one warning is
    // shown.
    const bool saved =
        m_context.config.writeText(section, kHeightKey, QString::number(size.height())) &&
        m_context.config.writeText(section, kWidthKey, QString::number(size.width()));
    if (!saved) {
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QStringLiteral("Unable to save to the config file quorv.cfg"),
                                      Dialogs::Icon::Warning);
    }
}

void RoomWindow::appendBounded(MessageLog& log, const QString& line) {
    log.append(line);
    // Trimming waits until the log holds twice the limit, then keeps the newest 5000. At 10001
    // lines the oldest 5001 go, so the cut is rare and the log never passes 10000 lines.
    if (log.lines().size() > 2 * kMaxLogLines) {
        log.reset(log.lines().mid(log.lines().size() - kMaxLogLines));
    }
}

}  // namespace quorvane
