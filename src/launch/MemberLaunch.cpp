#include "launch/MemberLaunch.h"

#include "core/ProgramTitle.h"
#include "elements/Button.h"
#include "elements/ChoiceList.h"
#include "elements/Dialogs.h"
#include "elements/MessageLog.h"
#include "elements/TickBox.h"
#include "elements/WindowLogic.h"
#include "launch/LaunchConfig.h"
#include "launch/LaunchInputs.h"
#include "launch/MemberRoom.h"
#include "roomdata/MemberTable.h"

#include <QPointer>

namespace quorvane {

namespace {
const QString kHDuke = QStringLiteral("hDuke");
const QString kNBlood = QStringLiteral("NBlood");
}  // namespace

MemberLaunch::MemberLaunch(Member member, QObject* parent)
    : LaunchSequence(parent), m_member(member) {}

// The game, if one runs, is not ours to stop: it runs on, unwatched.
MemberLaunch::~MemberLaunch() = default;

void MemberLaunch::ClientLaunchhDukeGame() {
    MemberRoom& room = m_member.room;
    // The host's "Launch" stays disabled for its whole launch, so a second line while a game
    // runs is not one a host would send: it starts nothing, and the player is told why.
    if (isUnderWay()) {
        if (room.window().isShown()) {
            room.roomLog().append(QString::fromLatin1(kIgnoredWhileRunning));
        }
        return;
    }
    if (!mayStart()) {
        return;
    }
    m_member.getRoomsList.setEnabled(false);
    const RoomSettings settings = roomSettingsOf(room.settings());
    const QVector<MemberAddresses> members = memberAddressesOf(room.members());
    const MemberLaunchChoices choices{room.spectatorBox().isTicked(),
                                      room.recordDemoBox().isTicked(), room.teamList().chosen()};
    const LaunchPlanResult result = BuildMemberPlan(settings, members, room.ownRemotePort(),
                                                    readLaunchConfig(m_member.config), choices);
    if (result.refused()) {
        room.roomLog().append(result.refusal);
    }
    if (!result.plan) {
        // No game for this member: the host must not count it as ready to play.
        room.SendToServerClientNotReady();
        room.gameCouldNotStart(result.refused() ? result.refusal
                                                : QStringLiteral("no game for this room"));
        m_member.getRoomsList.setEnabled(true);
        return;
    }

    begin();
    m_roomShowing = room.window().isShown() ? room.window().showing() : 0;
    m_sourcePort = settings.value(roomrow::kSourcePort).value;
    carryOutPlan(*result.plan, m_member.yangMark);

    if (m_sourcePort == kHDuke) {
        if (members.size() > 1) {
            log(QString::fromLatin1(kLaunching));
            if (const QString failure = m_game->writePeerList(); !failure.isEmpty()) {
                log(failure);
                room.SendToServerClientNotReady();
                room.gameCouldNotStart(failure);
                finish();
                return;
            }
        }
        m_game->copyMap();
        if (m_game->removeYangFile() == GameLaunch::YangRemoval::Failed) {
            showBox(QString::fromLatin1(GameLaunch::kYangRemovalFailed), Dialogs::Icon::Warning);
        }
        room.SendToServerClientNotReady();
        startGame();
    } else if (m_sourcePort == kNBlood) {
        m_game->copyMap();
        room.SendToServerClientNotReady();
        log(QString::fromLatin1(kLaunchingNBlood));
        // The host's game server comes up a couple of seconds after the launch line.
        after(timing::kNBloodJoinDelay, [this] {
            if (roomOpen()) {
                startGame();
            } else {
                finish();  // left the room meanwhile: there is nobody to join
            }
        });
    } else {
        m_game->copyMap();
        room.SendToServerClientNotReady();
        startGame();
    }
}

void MemberLaunch::startGame() {
    m_member.room.setMemberGameRunning(true);
    const platform::GameStart start = m_game->start();
    if (start.started()) {
        return;  // its end arrives as finished()
    }
    log(start.failure);
    const QString game = m_sourcePort == kHDuke    ? kHDuke
                         : m_sourcePort == kNBlood ? kNBlood
                                                   : QStringLiteral("NetDuke32");
    const QString box = QStringLiteral("Error starting %1!").arg(game);
    m_member.room.gameCouldNotStart(start.failure);
    showBox(box, Dialogs::Icon::Error);
    finish();
}

void MemberLaunch::gameEnded() {
    log(QString::fromLatin1(kClosed));
    m_member.room.setMemberGameRunning(false);
    m_game->restoreYangFile();
    m_game->removeMap();
    finish();
}

void MemberLaunch::finish() {
    end();
    m_member.room.setMemberGameRunning(false);
    if (roomOpen()) {
        m_member.room.window().requestFocus();
    }
    m_member.getRoomsList.setEnabled(true);
}

bool MemberLaunch::mayStart() {
    if (m_boxOpen) {
        return false;
    }
    if (m_lastStart.isValid() && m_lastStart.elapsed() < timing::scaled(kLaunchGap)) {
        return false;
    }
    m_lastStart.start();
    return true;
}

void MemberLaunch::showBox(const QString& text, Dialogs::Icon icon) {
    m_boxOpen = true;
    // The box may outlive this object when the program closes with it open.
    QPointer<MemberLaunch> self(this);
    m_member.dialogs.showMessage(QString::fromLatin1(kProgramTitle), text, icon, [self] {
        if (self) {
            self->m_boxOpen = false;
        }
    });
}

bool MemberLaunch::roomOpen() const {
    return m_roomShowing != 0 && m_member.room.window().isShowing(m_roomShowing);
}

void MemberLaunch::log(const QString& line) {
    if (roomOpen()) {
        m_member.room.roomLog().append(line);
    }
}

}  // namespace quorvane
