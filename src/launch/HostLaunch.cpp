#include "launch/HostLaunch.h"

#include "core/ProgramTitle.h"
#include "elements/Button.h"
#include "elements/Dialogs.h"
#include "elements/MessageLog.h"
#include "elements/TickBox.h"
#include "launch/LaunchConfig.h"
#include "launch/LaunchInputs.h"
#include "net/RoomMessages.h"
#include "roomdata/MemberTable.h"
#include "roomdata/RoomChoices.h"

namespace quorvane {

// The launch line must not overtake the member table it follows.
static_assert(timing::kLaunchStep >= timing::kMemberListPause);

HostLaunch::HostLaunch(Room room, QObject* parent)
    : LaunchSequence(parent), m_room(std::move(room)) {}

// The game, if one runs, is not ours to stop: it runs on, unwatched.
HostLaunch::~HostLaunch() = default;

void HostLaunch::press() {
    if (isUnderWay()) {
        return;
    }
    begin();
    m_roomShowing = m_room.showing();
    m_room.getRoomsList.setEnabled(false);
    m_room.launch.setEnabled(false);

    QStringList notReady;
    for (int row = 0; row < m_room.members.rowCount(); ++row) {
        if (m_room.members.image(row) == MemberTable::kNotReadyIcon) {
            notReady.append(m_room.members.cell(row, membercol::kNicknames));
        }
    }
    if (!notReady.isEmpty()) {
        // One line that says who the room waits for.
        QString line = QString::fromLatin1(kNotReady);
        line.chop(1);  // its full stop
        log(line + QStringLiteral(": ") + notReady.join(QStringLiteral(", ")) + u'.');
        m_room.server.askNotReadyToPressReady();
        finish();
        return;
    }
    // The host's own values are checked before anybody is told to launch, so no member starts
    // a game the host then refuses to join.
    if (const LaunchPlanResult check = buildPlan(); !check.plan) {
        if (check.refused()) {
            log(check.refusal);
        }
        finish();
        return;
    }
    // From here the room is launching: players looking for a game see so at once, not only once
    // the host's own game has started a few seconds later.
    setInGame(QStringLiteral("Yes"));
    // Each member builds its plan from the settings and table it has just been sent, so the
    // launch line must follow both. The table goes out a pause after it is started; the launch
    // line's timer, as long and started just after it, fires after it (timers due together
    // fire in the order they were started).
    m_room.server.ServerRoomSendSettingsToAllClients();
    after(timing::kLaunchStep, [this] {
        m_room.server.ServerRoomSendUserListToAllClients();
        after(timing::kLaunchStep, [this] {
            TellAllClientsToLaunch();
            carryOut();
        });
    });
}

void HostLaunch::TellAllClientsToLaunch() {
    if (m_room.server.isListening()) {
        m_room.server.sendToAll(QString::fromStdString(net::buildTimeToLaunchGame()));
    }
}

void HostLaunch::carryOut() {
    if (!roomOpen()) {
        finish();  // the room closed before the host's turn came
        return;
    }
    const QVector<MemberAddresses> members = memberAddressesOf(m_room.members);
    const LaunchPlanResult result = buildPlan();
    if (result.refused()) {
        log(result.refusal);
    }
    if (!result.plan) {
        finish();
        return;
    }
    // Kept for the launch: the next room, of another kind, may open while this game runs.
    m_kind = m_room.roomKind;
    m_alone = members.size() <= 1;
    carryOutPlan(*result.plan, m_room.yangMark);
    m_game->copyMap();

    const auto start = [this] { startGame(); };
    switch (m_kind) {
        case RoomKind::hDuke:
            if (m_alone) {
                log(QString::fromLatin1(kLaunching));
                markInGame(start);
                return;
            }
            if (const QString failure = m_game->writePeerList(); !failure.isEmpty()) {
                log(failure);
                finish();
                return;
            }
            log(QString::fromLatin1(kLaunching));
            refreshListing();
            after(timing::kInGamePause, [this, start] {
                if (m_game->removeYangFile() == GameLaunch::YangRemoval::Failed) {
                    m_room.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                               QString::fromLatin1(GameLaunch::kYangRemovalFailed),
                                               Dialogs::Icon::Warning);
                }
                markInGame(start);
            });
            return;
        case RoomKind::OldMP:
            if (!m_alone) {
                log(QString::fromLatin1(kLaunching));
            }
            markInGame(start);
            return;
        case RoomKind::NBlood:
            log(QString::fromLatin1(kLaunching));
            markInGame(start);
            return;
    }
}

void HostLaunch::markInGame(const std::function<void()>& next) {
    setInGame(QStringLiteral("Yes"));
    refreshListing();
    after(timing::kInGamePause, next);
}

void HostLaunch::markOutOfGame() {
    setInGame(QStringLiteral("No"));
    refreshListing();
}

void HostLaunch::startGame() {
    const platform::GameStart start = m_game->start();
    if (!start.started()) {
        startRefused(start.failure);
    }
    // Otherwise the game's end arrives as finished().
}

void HostLaunch::startRefused(const QString& failure) {
    // The room is not in game after all: the listing, the buttons and the log say so.
    log(failure);
    QString message = failure;
    if (m_game->plan().StartForm == StartForm::Shell) {
        message = m_kind == RoomKind::hDuke ? QStringLiteral("Error starting hDuke!")
                                            : QStringLiteral("Error starting NetDuke32!");
    }
    m_room.dialogs.showMessage(QString::fromLatin1(kProgramTitle), message, Dialogs::Icon::Error);
    markOutOfGame();
    bringToFront();
    finish();
}

void HostLaunch::gameEnded() {
    switch (m_kind) {
        case RoomKind::hDuke:
            setInGame(QStringLiteral("No"));
            // "Launch" comes back only when the ending's pause is over: a press before then
            // would find this launch still under way and be lost.
            if (m_alone) {
                log(QString::fromLatin1(kClosedDirect));
                bringToFront();
                m_game->removeMap();
            } else {
                log(QString::fromLatin1(kClosedShell));
                m_game->restoreYangFile();
                m_game->removeMap();
            }
            hDukeEnding();
            return;
        case RoomKind::OldMP:
            markOutOfGame();
            after(timing::kInGamePause, [this] {
                log(QString::fromLatin1(kClosedShell));
                m_game->removeMap();
                bringToFront();
                finish();
            });
            return;
        case RoomKind::NBlood:
            markOutOfGame();
            log(QString::fromLatin1(kClosedDirect));
            bringToFront();
            m_game->removeMap();
            finish();
            return;
    }
}

void HostLaunch::hDukeEnding() {
    bringToFront();
    refreshListing();
    after(timing::kInGamePause, [this] { finish(); });
}

void HostLaunch::finish() {
    end();
    setInGame(QStringLiteral("No"));  // a launch that ends early leaves the room out of game
    m_room.getRoomsList.setEnabled(true);
    m_room.launch.setEnabled(true);
}

LaunchPlanResult HostLaunch::buildPlan() const {
    return BuildHostPlan(m_room.roomKind, m_room.roomChoices, memberAddressesOf(m_room.members),
                         readLaunchConfig(m_room.config), m_room.recordDemo.isTicked());
}

bool HostLaunch::roomOpen() const {
    return m_roomShowing != 0 && m_room.showing() == m_roomShowing;
}

void HostLaunch::log(const QString& line) {
    if (roomOpen()) {
        m_room.log.append(line);
    }
}

// A room closed while its game runs is no longer listed: its value and listing are left alone,
// and the next room starts out of game.
void HostLaunch::setInGame(const QString& value) {
    if (roomOpen()) {
        m_room.setInGame(value);
    }
}

void HostLaunch::refreshListing() {
    if (roomOpen()) {
        m_room.server.armListingRefresh();
    }
}

void HostLaunch::bringToFront() {
    if (roomOpen()) {
        m_room.bringToFront();
    }
}

}  // namespace quorvane
