// What is started for one source port and role: the executable, its folder, the argument string
// and the files to lay beside it first. Building a plan is pure: it reads its inputs (and tests
// whether the map copy already exists) and writes nothing; the launches carry the plan out.
#pragma once

#include "launch/LaunchConfig.h"
#include "roomdata/RoomChoices.h"
#include "roomdata/RoomKind.h"
#include "roomdata/RoomSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace quorvane {

enum class StartForm {
    Direct,  // one command line: the executable, a space and the parameters
    Shell,   // the executable as the file and the parameters as the parameter string
};

struct LaunchPlan {
    QString ExecutablePath;
    QString GameFolder;  // the game's working folder, which receives every file of the plan
    QString Parameters;  // exactly as the game expects it, spaces included
    quorvane::StartForm StartForm = quorvane::StartForm::Direct;
    std::optional<QStringList> PeerList;  // the lines of "netlist.txt"
    std::optional<QString> MapSource;
    std::optional<QString> MapTarget;
    bool RemoveMapAfter = false;  // the copy was made for this launch, so it goes afterwards
    bool SwapYangFile = false;
};

// The columns of one member-table row that a plan reads; row 0 is always the host.
struct MemberAddresses {
    QString localIp;     // "Local IPs"
    QString remoteIp;    // "Remote IPs"; the host's is a single space until reported
    QString remotePort;  // "Remote Port"
    QString udpPort;     // "UDP Port"
};

// A member's own choices in its room window.
struct MemberLaunchChoices {
    bool beSpectator = false;
    bool recordDemo = true;
    int teamPosition = -1;  // in "Select team:", from 0; -1 when none is chosen
};

// A plan, no plan (nothing to launch for this room), or a refusal: a value that came from
// another machine is unfit for a command line or "netlist.txt", and `refusal` says which for
// the room's log.
struct LaunchPlanResult {
    std::optional<LaunchPlan> plan;
    QString refusal;

    bool refused() const { return !refusal.isEmpty(); }
};

LaunchPlanResult BuildHostPlan(RoomKind kind, const RoomChoices& choices,
                               const QVector<MemberAddresses>& members, const LaunchConfig& config,
                               bool recordDemo);

LaunchPlanResult BuildMemberPlan(const RoomSettings& settings,
                                 const QVector<MemberAddresses>& members,
                                 const QString& ownRemotePort, const LaunchConfig& config,
                                 const MemberLaunchChoices& choices);

inline constexpr const char* kPeerListFileName = "netlist.txt";
inline constexpr const char* kYangFileName = "yang.txt";
inline constexpr const char* kYangFileText = "yang.txt required for YANG compatibility.";
// The player's own "yang.txt" waits under this name while the game runs.
inline constexpr const char* kYangAsideFileName = "yang.txt.quorvane";

// "netlist.txt" as the games read it: every line, the last included, ended by CR LF.
QByteArray peerListBytes(const QStringList& lines);

}  // namespace quorvane
