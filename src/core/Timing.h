// Every delay and interval the program waits for, in one place. Tests scale them all down by
// one factor so protocol flows run in milliseconds; the program always runs at the real pace.
#pragma once

#include <QTimer>

#include <chrono>
#include <utility>

namespace quorvane::timing {

using Milliseconds = std::chrono::milliseconds;

// Main window
inline constexpr Milliseconds kChatCooldown{2000};
inline constexpr Milliseconds kRoomsListRefresh{10000};
inline constexpr Milliseconds kJoinWatch{1000};
inline constexpr Milliseconds kReconnect{60000};
inline constexpr Milliseconds kWrongVersionPause{3000};
inline constexpr Milliseconds kReadvertisePause{3000};
inline constexpr Milliseconds kUrlSchemeRegistrationDelay{2000};
inline constexpr Milliseconds kLaunchParametersDelay{4000};

// Room server window
inline constexpr Milliseconds kRoomKeepAlive{60000};
inline constexpr Milliseconds kListingRefresh{2000};
// The listing is sent anew at most this often, however fast the room changes.
inline constexpr Milliseconds kListingUpdateGap{1000};
inline constexpr Milliseconds kRemoteIpRequestGap{2000};
inline constexpr Milliseconds kPing{10000};
inline constexpr Milliseconds kTcpPingTick{1};
inline constexpr Milliseconds kLaunchStep{1000};
inline constexpr Milliseconds kMemberListPause{1000};  // before each member-list broadcast
inline constexpr Milliseconds kTeamChangePause{100};   // on each side of a team change
// A launch's pause after marking the room in game, and around its listing refreshes.
inline constexpr Milliseconds kInGamePause{2000};
// The room's map file is hashed anew once it has been left alone this long after a change.
inline constexpr Milliseconds kMapQuiet{300};
// After a changed map is announced, members have this long to check their copies before a
// launch may go ahead.
inline constexpr Milliseconds kMapRecheckGrace{2000};

// Room window
inline constexpr Milliseconds kConnectionWatch{5000};
inline constexpr Milliseconds kCloseDelay{500};
// The member's map check waits before reading the room's settings, and again between connecting
// to the host's map file server and asking it for the map.
inline constexpr Milliseconds kMapCheckDelay{5000};
inline constexpr Milliseconds kMapRequestDelay{5000};
inline constexpr Milliseconds kRoomConnectLimit{3000};
inline constexpr Milliseconds kCheckGameTypeDelay{4000};
// An NBlood member gives the host's game server this long to come up before joining it.
inline constexpr Milliseconds kNBloodJoinDelay{5000};
// The watch's interval while the lost-connection message is open, so it does not fire again.
inline constexpr Milliseconds kConnectionWatchParked{500000};

// Network limits
inline constexpr Milliseconds kIcmpEchoTimeout{1000};
inline constexpr Milliseconds kTransferStall{30000};
// A room member whose queued output is over its cap and does not shrink for this long is dropped.
inline constexpr Milliseconds kMemberOutputStall{10000};
// Map file connections: the member's connect, the host's wait for the request line and for the
// member to close once the map has been sent. A member asks kMapRequestDelay after connecting;
// the request limit leaves it that and a few seconds of a slow link, no more.
inline constexpr Milliseconds kMapConnectLimit{10000};
inline constexpr Milliseconds kMapRequestLimit{10000};
inline constexpr Milliseconds kMapCloseLimit{30000};

// The host's TCP ping counts ticks of 1/64 s, the rate its estimate was made for.
inline constexpr double kTcpPingTicksPerSecond = 64.0;

// The delay to wait for `delay` under the current scale, never below 1 ms.
int scaled(Milliseconds delay);

// Designed waits run on precise timers: Qt's default (coarse) timers may fire up to 5 % early,
// and a wait the design gives in seconds must never be cut short.

// Runs `step` once, `delay` (scaled) from now, unless `context` is gone by then.
template <typename Context, typename Step>
void singleShot(Milliseconds delay, const Context* context, Step&& step) {
    QTimer::singleShot(scaled(delay), Qt::PreciseTimer, context, std::forward<Step>(step));
}

// Makes `timer` precise and (re)starts it for `delay` (scaled).
void start(QTimer& timer, Milliseconds delay);
// Makes `timer` precise and sets its interval to `delay` (scaled) without starting it.
void setInterval(QTimer& timer, Milliseconds delay);

// Test-only: every delay is multiplied by `factor` (1.0 restores the real pace).
void setTimeScaleForTests(double factor);
double timeScale();

}  // namespace quorvane::timing
