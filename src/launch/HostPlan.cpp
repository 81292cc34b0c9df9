// The host's three source ports, alone in the room or with members (layouts 1, 2, 4, 5, 7, 8).
#include "core/MapName.h"
#include "launch/LaunchPlan.h"
#include "launch/PlanParts.h"

namespace quorvane {

using namespace launch;

namespace {

// The player-profile window's designed in-game nickname, used by the Duke Nukem 3D hosts when
// none is stored.
const QString kDefaultNickname = QStringLiteral("RuvovUduvi");

// The file chosen under "User Map:" when that box is ticked; empty otherwise.
QString chosenUserMap(const RoomChoices& choices) {
    // Empty when the built-in list is in use or the "User Map:" text is not a user map name; each
    // plan tests isEmpty() on the result for both the map copy and the "-map" switch.
    if (choices.mapFromBuiltInList || !isUserMapName(choices.userMap)) {
        return {};
    }
    return choices.userMap;
}

// The chosen map's position in builtInMaps() when the built-in list is in use, otherwise -1, which
// builtInMapToken receives unchanged.
int builtInMapPosition(const RoomChoices& choices) {
    return choices.mapFromBuiltInList ? positionIn(builtInMaps(), choices.builtInMap) : -1;
}

// "Team 3" is the third entry of "Select your team:".
int teamNumber(const QString& team) {
    static const QString prefix = QStringLiteral("Team ");
    // Without the "Team " prefix, or with a remainder that is not a positive integer, the result
    // is 0: "Team 3" gives 3, while "Team 0" or "Team x" give 0.
    if (!team.startsWith(prefix)) {
        return 0;
    }
    bool ok = false;
    const int number = team.mid(prefix.size()).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

QString mapSwitch(const QString& userMap) {
    // No user map gives an empty token rather than a bare "-map ".
    return userMap.isEmpty() ? QString() : QStringLiteral("-map ") + userMap;
}

QString optionToken(bool ticked, const char* token) {
    return ticked ? QString::fromLatin1(token) : QString();
}

QStringList hostPeerList(const QVector<MemberAddresses>& members, ValueCheck& check) {
    // Row 0 is the host, so front() needs a non-empty list; only the hDuke plan with more than one
    // member calls this. Each other member gets one "allow" line, so three members give four
    // lines, and every value passes through check, which finishPlan then receives.
    const MemberAddresses& host = members.front();
    QStringList lines = {QStringLiteral("interface ") + check.address(host.localIp) + u':' +
                             check.port(host.udpPort),
                         QStringLiteral("mode peer")};
    for (qsizetype row = 1; row < members.size(); ++row) {
        lines << QStringLiteral("allow ") + check.address(members[row].remoteIp) + u':' +
                     check.port(members[row].udpPort);
    }
    return lines;
}

LaunchPlanResult hDukeHostPlan(const RoomChoices& choices, const QVector<MemberAddresses>& members,
                               const LaunchConfig& config, bool recordDemo) {
    // The map copy is arranged before the alone/with-members split, so a chosen user map is copied
    // in both cases.
    LaunchPlan plan = planFor(config.hDukePath);
    ValueCheck check;
    const QString name = config.inGameNickname.value_or(kDefaultNickname);
    const int gameType = positionIn(hDukeGameTypes(), choices.gameType);
    const QString skill = skillToken(positionIn(skills(), choices.skill), Dialect::hDuke);
    const QString builtInMap = builtInMapToken(builtInMapPosition(choices), Dialect::hDuke);
    const QString userMap = chosenUserMap(choices);
    if (!userMap.isEmpty()) {
        setMapCopy(plan, config.duke3dUsermapsPath, check.mapArgument(userMap));
    }

    if (members.size() <= 1) {
        // Alone there is nobody to team up with: team games start as a plain Dukematch.
        static const QStringList aloneGameTypes = {QStringLiteral("/c1"), QStringLiteral("/c2"),
                                                   QStringLiteral("/c3"), QStringLiteral("/c1"),
                                                   QStringLiteral("/c1")};
        HostArguments arguments(QStringLiteral("-name ") + name + QStringLiteral(" /q8"));
        arguments.add(skill);
        arguments.add(builtInMap);
        // value() yields an empty string for an unknown game type (-1); position 1 gives "/c2" and
        // the team positions 3 and 4 both give "/c1".
        arguments.add(aloneGameTypes.value(gameType));
        arguments.add(mapSwitch(userMap));
        // Alone the game starts directly, with no peer list and no yang file swap.
        plan.StartForm = StartForm::Direct;
        return finishPlan(std::move(plan), u' ' + arguments.text(), check);
    }

    // For the team games the name gets the team number and '#' in front, so "Team 2" with the name
    // Ace gives "-name 2#Ace ", and an unreadable team gives "0#Ace".
    const bool teamGame = gameType == 3 || gameType == 4;
    const auto& options = choices.hDukeOptions;
    HostArguments arguments(teamGame
                                ? QStringLiteral("-name ") +
                                      QString::number(teamNumber(choices.team)) + u'#' + name + u' '
                                : QStringLiteral("-name ") + name + u' ');
    arguments.add(optionToken(recordDemo, "/r -renamedemo"));
    arguments.add(skill);
    arguments.add(builtInMap);
    arguments.add(mapSwitch(userMap));
    // Only the first three game types get "/cN", from position plus one; the team games are marked
    // by "-team" or "-teamforts" below, and an unknown type gets neither.
    if (gameType >= 0 && gameType <= 2) {
        arguments.add(QStringLiteral("/c%1").arg(gameType + 1));
    }
    arguments.add(spawnToken(positionIn(spawns(), choices.spawn), Dialect::hDuke));
    arguments.add(optionToken(options[6], "-dnweapons"));
    arguments.add(optionToken(options[7], "-noexpander"));
    arguments.add(fraglimitToken(check.fraglimit(choices.fraglimit), Dialect::hDuke));
    arguments.add(optionToken(options[0], "-forcerespawn"));
    arguments.add(optionToken(options[1], "-nopistol"));
    arguments.add(optionToken(options[2], "-disablek"));
    arguments.add(optionToken(options[3], "-nochange"));
    arguments.add(optionToken(options[4], "-gametime"));
    arguments.add(optionToken(options[5], "-newfragbar"));
    arguments.add(optionToken(choices.spectate, "-spectator"));
    arguments.add(optionToken(gameType == 3, "-team"));
    arguments.add(optionToken(gameType == 4, "-teamforts"));
    // This file name must stay equal to kPeerListFileName, the file the PeerList lines are written
    // to.
    arguments.add(QStringLiteral("-net netlist.txt"));
    plan.StartForm = StartForm::Shell;
    plan.PeerList = hostPeerList(members, check);
    // Only the hDuke host with members asks for the yang file swap.
    plan.SwapYangFile = true;
    return finishPlan(std::move(plan), u' ' + arguments.text(), check);
}

LaunchPlanResult netDuke32HostPlan(const RoomChoices& choices,
                                   const QVector<MemberAddresses>& members,
                                   const LaunchConfig& config) {
    LaunchPlan plan = planFor(config.netDuke32Path);
    // Set before the split, so NetDuke32 starts through the shell both alone and with members.
    plan.StartForm = StartForm::Shell;
    ValueCheck check;
    const QString name = config.inGameNickname.value_or(kDefaultNickname);
    const int gameType = positionIn(netDuke32GameTypes(), choices.gameType);
    // An unknown game type gives no switch; position 0 gives "-c1".
    const QString gameTypeToken = gameType >= 0 ? QStringLiteral("-c%1").arg(gameType + 1) : "";
    const QString skill = skillToken(positionIn(skills(), choices.skill), Dialect::NetDuke32);
    const QString builtInMap = builtInMapToken(builtInMapPosition(choices), Dialect::NetDuke32);
    const QString userMap = chosenUserMap(choices);
    if (!userMap.isEmpty()) {
        setMapCopy(plan, config.duke3dUsermapsPath, check.mapArgument(userMap));
    }

    if (members.size() <= 1) {
        HostArguments arguments(QStringLiteral("-name ") + name + QStringLiteral(" -q8"));
        arguments.add(skill);
        arguments.add(builtInMap);
        arguments.add(gameTypeToken);
        arguments.add(QStringLiteral("-nologo"));
        arguments.add(mapSwitch(userMap));
        return finishPlan(std::move(plan), u' ' + arguments.text(), check);
    }

    const auto& options = choices.netDuke32Options;
    HostArguments arguments(QStringLiteral("-name ") + name + u' ');
    arguments.add(skill);
    arguments.add(builtInMap);
    arguments.add(mapSwitch(userMap));
    arguments.add(gameTypeToken);
    arguments.add(QStringLiteral("-nologo"));
    arguments.add(spawnToken(positionIn(spawns(), choices.spawn), Dialect::NetDuke32));
    arguments.add(fraglimitToken(check.fraglimit(choices.fraglimit), Dialect::NetDuke32));
    // The options are not used in position order: position 1 gives "-wstay" ahead of position 0's
    // "-noffire".
    arguments.add(optionToken(options[1], "-wstay"));
    arguments.add(optionToken(options[0], "-noffire"));
    arguments.add(optionToken(options[2], "-allowvisibility"));
    // The count includes the host and the port is the host's UDP port: four members with host port
    // 23513 give "/net /n0:4 /p23513".
    arguments.add(QStringLiteral("/net /n0:") + QString::number(members.size()) +
                  QStringLiteral(" /p") + check.port(members.front().udpPort));
    return finishPlan(std::move(plan), u' ' + arguments.text(), check);
}

LaunchPlanResult nBloodHostPlan(const RoomChoices& choices, const QVector<MemberAddresses>& members,
                                const LaunchConfig& config) {
    LaunchPlan plan = planFor(config.nBloodPath);
    plan.StartForm = StartForm::Direct;
    ValueCheck check;
    // Unlike the Duke Nukem 3D hosts, an absent nickname gives an empty name, not the default.
    const QString name = config.inGameNickname.value_or(QString());
    // An NBlood room offers only "None" and user maps.
    const QString userMap = isUserMapName(choices.userMap) ? choices.userMap : QString();
    const bool alone = members.size() <= 1;
    if (!userMap.isEmpty()) {
        // Only the game alone is told the map on its command line.
        setMapCopy(plan, config.bloodUsermapsPath,
                   alone ? check.mapArgument(userMap) : check.mapName(userMap));
    }
    QString arguments;
    if (alone) {
        // Alone the game opens its setup and is given the map; with members it skips setup and
        // serves the member count on the host's UDP port.
        arguments = QStringLiteral("-pname ") + name + QStringLiteral(" -setup");
        if (!userMap.isEmpty()) {
            arguments += QStringLiteral(" -map ") + userMap;
        }
    } else {
        arguments = QStringLiteral("-pname ") + name + QStringLiteral(" -nosetup -server ") +
                    QString::number(members.size()) + QStringLiteral(" -port ") +
                    check.port(members.front().udpPort);
    }
    // Each plan's parameters begin with a space, which Parameters keeps as the game expects it.
    return finishPlan(std::move(plan), u' ' + arguments, check);
}

}  // namespace

LaunchPlanResult BuildHostPlan(RoomKind kind, const RoomChoices& choices,
                               const QVector<MemberAddresses>& members, const LaunchConfig& config,
                               bool recordDemo) {
    // recordDemo reaches only the hDuke plan; OldMP rooms get the NetDuke32 plan.
    switch (kind) {
        case RoomKind::hDuke:
            return hDukeHostPlan(choices, members, config, recordDemo);
        case RoomKind::OldMP:
            return netDuke32HostPlan(choices, members, config);
        case RoomKind::NBlood:
            return nBloodHostPlan(choices, members, config);
    }
    // A kind outside the three cases gives neither plan nor refusal, which callers read as nothing
    // to launch.
    return {};
}

}  // namespace quorvane
