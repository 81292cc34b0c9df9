// A member's plan from the settings and member table the host sent (layouts 3, 6, 9). Every
// value read here came from the host, so whatever reaches the command line or "netlist.txt"
// passes the value check first.
#include "core/MapName.h"
#include "launch/LaunchPlan.h"
#include "launch/PlanParts.h"

#include <algorithm>

namespace quorvane {

using namespace launch;

namespace {

// The value column of the settings row at `position`; every table lookup below compares against
// this text exactly as the host sent it.
QString rowValue(const RoomSettings& settings, int position) {
    return settings.value(position).value;
}

// Only the exact text "Enabled" gives the token; any other value, an empty one included, gives an
// empty string, which MemberArguments::add leaves out.
QString optionToken(const RoomSettings& settings, int position, const char* token) {
    return rowValue(settings, position) == QStringLiteral("Enabled") ? QString::fromLatin1(token)
                                                                     : QString();
}

// The room's map when it is a user map; empty for a built-in map, "None" or a separator.
QString roomUserMap(const RoomSettings& settings) {
    const QString map = rowValue(settings, roomrow::kMap);
    return isUserMapName(map) ? map : QString();
}

// The map row's text is looked up in builtInMaps(); a user map, "None" or a separator gives no
// level token, while "E1L3: Death Row" becomes "/v1 /l3" for hDuke.
QString builtInMap(const RoomSettings& settings, Dialect dialect) {
    return builtInMapToken(positionIn(builtInMaps(), rowValue(settings, roomrow::kMap)), dialect);
}

// A Duke Nukem 3D member's plan, with the room's user map to be copied in; the map also goes on
// the command line, so it is checked as an argument.
LaunchPlan dukeMemberPlan(const QString& executablePath, const QString& userMap,
                          const LaunchConfig& config, ValueCheck& check) {
    LaunchPlan plan = planFor(executablePath);
    plan.StartForm = StartForm::Shell;
    // Without a user map nothing is copied. Otherwise the checked name is joined onto both the
    // usermaps folder and the game folder, and a name that fails userMapNameProblem makes the
    // whole plan fail.
    if (!userMap.isEmpty()) {
        setMapCopy(plan, config.duke3dUsermapsPath, check.mapArgument(userMap));
    }
    return plan;
}

// The user map, skill, spawn and fraglimit tokens, in the order both Duke ports read them.
void addGameRules(MemberArguments& arguments, const RoomSettings& settings, const QString& userMap,
                  Dialect dialect, ValueCheck& check) {
    // The map goes in as it stands; it already went through check.mapArgument in dukeMemberPlan,
    // so an unfit name has failed the plan by the time finishPlan runs.
    if (!userMap.isEmpty()) {
        arguments.add(QStringLiteral("-map ") + userMap);
    }
    // A skill or spawn text missing from its table gives position -1 and so no token; e.g. "Let's
    // Rock" is position 2 and becomes "/s2" for hDuke.
    arguments.add(skillToken(positionIn(skills(), rowValue(settings, roomrow::kSkill)), dialect));
    arguments.add(spawnToken(positionIn(spawns(), rowValue(settings, roomrow::kSpawn)), dialect));
    // The fraglimit must be one to three digits or the plan is refused; "0" passes the check, but
    // fraglimitToken drops it, so no limit switch is written.
    arguments.add(
        fraglimitToken(check.fraglimit(rowValue(settings, roomrow::kFraglimit)), dialect));
}

// The member's own row (told by its remote port) gives the interface; every other row, the
// host's first, is a peer.
QStringList memberPeerList(const QVector<MemberAddresses>& members, const QString& ownRemotePort,
                           ValueCheck& check) {
    QStringList lines;
    // Row 0, the host's, is never taken as the interface. A member whose remote port matches no
    // later row gets no interface or mode line, only allow lines.
    for (qsizetype row = 1; row < members.size(); ++row) {
        if (members[row].remotePort == ownRemotePort) {
            lines << QStringLiteral("interface ") + check.address(members[row].localIp) + u':' +
                         check.port(members[row].udpPort)
                  << QStringLiteral("mode peer");
        }
    }
    // Second pass, after any interface lines: each row whose remote port differs from ours, the
    // host's included, becomes an allow line with its remote address and UDP port.
    for (const MemberAddresses& row : members) {
        if (row.remotePort != ownRemotePort) {
            lines << QStringLiteral("allow ") + check.address(row.remoteIp) + u':' +
                         check.port(row.udpPort);
        }
    }
    return lines;
}

LaunchPlanResult hDukeMemberPlan(const RoomSettings& settings,
                                 const QVector<MemberAddresses>& members,
                                 const QString& ownRemotePort, const LaunchConfig& config,
                                 const MemberLaunchChoices& choices) {
    // One check collects every refusal of this plan; finishPlan reads it at the end, after all
    // remote values have passed through it.
    ValueCheck check;
    const QString name = config.inGameNickname.value_or(QString());
    const QString userMap = roomUserMap(settings);
    LaunchPlan plan = dukeMemberPlan(config.hDukePath, userMap, config, check);

    MemberArguments arguments;
    const int gameType = positionIn(hDukeGameTypes(), rowValue(settings, roomrow::kGameType));
    // Positions 0 to 2 give /c1 to /c3, e.g. "Cooperative" at position 1 gives " /c2 ". An unknown
    // game type (-1) adds no name or game-type piece at all.
    if (gameType >= 0 && gameType <= 2) {
        arguments.addRaw(QStringLiteral("-name ") + name + QStringLiteral(" /c") +
                         QString::number(gameType + 1) + u' ');
    } else if (gameType >= 3) {
        // Members play either team game as "-team"; only the host knows "-teamforts".
        arguments.addRaw(QStringLiteral("-name ") +
                         QString::number(std::max(choices.teamPosition, -1) + 1) + u'#' + name +
                         QStringLiteral(" -team "));
    }
    if (choices.recordDemo) {
        arguments.add(QStringLiteral("/r -renamedemo"));
    }
    arguments.add(builtInMap(settings, Dialect::hDuke));
    addGameRules(arguments, settings, userMap, Dialect::hDuke, check);
    // Settings rows 9 to 16 are hDuke's on/off options, each mapped by position to its switch; a
    // row that isn't "Enabled" adds nothing.
    arguments.add(optionToken(settings, 9, "-forcerespawn"));
    arguments.add(optionToken(settings, 10, "-nopistol"));
    arguments.add(optionToken(settings, 11, "-disablek"));
    arguments.add(optionToken(settings, 12, "-nochange"));
    arguments.add(optionToken(settings, 13, "-gametime"));
    arguments.add(optionToken(settings, 14, "-newfragbar"));
    arguments.add(optionToken(settings, 15, "-dnweapons"));
    arguments.add(optionToken(settings, 16, "-noexpander"));
    if (choices.beSpectator) {
        arguments.add(QStringLiteral("-spectator"));
    }
    // addLast appends without a trailing blank, so the argument string ends exactly in this
    // switch.
    arguments.addLast(QStringLiteral("-net netlist.txt"));
    plan.PeerList = memberPeerList(members, ownRemotePort, check);
    plan.SwapYangFile = true;
    // hDuke's parameters get a leading blank; if any checked value failed, the result carries the
    // refusal in place of a plan.
    return finishPlan(std::move(plan), u' ' + arguments.text(), check);
}

LaunchPlanResult netDuke32MemberPlan(const RoomSettings& settings,
                                     const QVector<MemberAddresses>& members,
                                     const LaunchConfig& config) {
    ValueCheck check;
    const QString name = config.inGameNickname.value_or(QString());
    const QString userMap = roomUserMap(settings);
    LaunchPlan plan = dukeMemberPlan(config.netDuke32Path, userMap, config, check);

    MemberArguments arguments;
    const int gameType = positionIn(netDuke32GameTypes(), rowValue(settings, roomrow::kGameType));
    // Any known game type gives -c1 to -c3, e.g. "Team Dukematch" at position 2 gives " -c3 ".
    if (gameType >= 0) {
        arguments.addRaw(QStringLiteral("-name ") + name + QStringLiteral(" -c") +
                         QString::number(gameType + 1) + u' ');
    }
    arguments.add(builtInMap(settings, Dialect::NetDuke32));
    arguments.add(QStringLiteral("-nologo"));
    addGameRules(arguments, settings, userMap, Dialect::NetDuke32, check);
    // NetDuke32 reads only three option rows, 9 to 11, with switches of its own.
    arguments.add(optionToken(settings, 9, "-noffire"));
    arguments.add(optionToken(settings, 10, "-wstay"));
    arguments.add(optionToken(settings, 11, "-allowvisibility"));
    const MemberAddresses host = members.value(0);
    // The host's remote address and UDP port, taken from row 0, follow /n0 and /p.
    arguments.addLast(QStringLiteral("/net /n0 ") + check.address(host.remoteIp) +
                      QStringLiteral(" /p") + check.port(host.udpPort));
    // The NetDuke32 member's string alone starts without a leading blank.
    return finishPlan(std::move(plan), arguments.text(), check);
}

LaunchPlanResult nBloodMemberPlan(const RoomSettings& settings,
                                  const QVector<MemberAddresses>& members,
                                  const LaunchConfig& config) {
    // This plan sets its own Shell start and checks the user map only as a file name, since
    // NBlood's arguments don't name the map.
    LaunchPlan plan = planFor(config.nBloodPath);
    plan.StartForm = StartForm::Shell;
    ValueCheck check;
    const QString userMap = roomUserMap(settings);
    if (!userMap.isEmpty()) {
        setMapCopy(plan, config.bloodUsermapsPath, check.mapName(userMap));
    }
    // Reached only from BuildMemberPlan, which requires at least two rows, so row 0 exists here.
    const MemberAddresses& host = members.front();
    const QString arguments = QStringLiteral(" -pname ") +
                              config.inGameNickname.value_or(QString()) +
                              QStringLiteral(" -nosetup -client ") + check.address(host.remoteIp) +
                              QStringLiteral(" -port ") + check.port(host.udpPort);
    return finishPlan(std::move(plan), arguments, check);
}

}  // namespace

LaunchPlanResult BuildMemberPlan(const RoomSettings& settings,
                                 const QVector<MemberAddresses>& members,
                                 const QString& ownRemotePort, const LaunchConfig& config,
                                 const MemberLaunchChoices& choices) {
    // The source-port row picks the builder by exact text; any other value, or an NBlood room with
    // one row or none, returns a default LaunchPlanResult.
    const QString sourcePort = rowValue(settings, roomrow::kSourcePort);
    if (sourcePort == QStringLiteral("hDuke")) {
        return hDukeMemberPlan(settings, members, ownRemotePort, config, choices);
    }
    if (sourcePort == QStringLiteral("NetDuke32")) {
        return netDuke32MemberPlan(settings, members, config);
    }
    // An NBlood member needs a host to join.
    if (sourcePort == QStringLiteral("NBlood") && members.size() > 1) {
        return nBloodMemberPlan(settings, members, config);
    }
    return {};
}

}  // namespace quorvane
