/*
 * Turns the create-room choices into the room's ordered caption and value rows. Every kind gets
 * Game, SourcePort, Map and Players, and an NBlood room stops there at 4 rows. The other kinds add
 * five shared rows and then their own option rows: 8 for hDuke and 3 for any other kind, giving 17
 * and 12 rows.
 */
#include "room/RoomSettingsBuilder.h"

#include <iterator>
#include <tuple>

namespace quorvane {

namespace {

QString enabledText(bool ticked) {
    return ticked ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

// Captions of the hDuke rows 9 to 16, in the order of RoomChoices::hDukeOptions. Captions are
// matched exactly on the other side, so "Srart" keeps its spelling.
const char* const kHDukeOptionCaptions[] = {
    "ForceRespawn", "Disable Pistol",  "Disable Coop View",      "Disable Changing Teams",
    "Chronometer",  "Special Fragbar", "Srart with all Weapons", "Disable Expander"};

// Captions of the NetDuke32 rows 9 to 11, in the order of RoomChoices::netDuke32Options.
const char* const kNetDuke32OptionCaptions[] = {"Disable Friendly Fire", "Enable Weapon Stay",
                                                "Allow Visibility Adjustment"};

// Each caption array must match its options array in length, so the loops below can index both
// with one counter without running past either.
static_assert(std::size(kHDukeOptionCaptions) ==
              std::tuple_size_v<decltype(RoomChoices::hDukeOptions)>);
static_assert(std::size(kNetDuke32OptionCaptions) ==
              std::tuple_size_v<decltype(RoomChoices::netDuke32Options)>);

}  // namespace

// Joins the count and the capacity text as given, so 3 and "8" give "3/8"; the capacity is not
// checked.
QString roomPlayersValue(int memberCount, const QString& maxPlayers) {
    return QString::number(memberCount) + QLatin1Char('/') + maxPlayers;
}

RoomSettings makeRoomSettings(RoomKind kind, const RoomChoices& choices, int memberCount) {
    const bool blood = kind == RoomKind::NBlood;
    RoomSettings rows;
    // Reserves for the largest row count; smaller kinds just leave room unused.
    rows.reserve(kHDukeRoomRows);
    auto add = [&rows](const QString& caption, const QString& value) {
        rows.append({caption, value});
    };
    add(QStringLiteral("Game"),
        blood ? QStringLiteral("Blood Game") : QStringLiteral("Duke Nukem 3D"));
    add(QStringLiteral("SourcePort"), choices.sourcePortName);
    add(QStringLiteral("Map"), choices.mapFromBuiltInList ? choices.builtInMap : choices.userMap);
    add(QStringLiteral("Players"), roomPlayersValue(memberCount, choices.maxPlayers));
    if (blood) {
        return rows;
    }
    add(QStringLiteral("Game Type"), choices.gameType);
    add(QStringLiteral("Skill"), choices.skill);
    add(QStringLiteral("Spawn"), choices.spawn);
    add(QStringLiteral("Connection"),
        kind == RoomKind::hDuke ? QStringLiteral("P2P") : QStringLiteral("Master/Slave"));
    add(QStringLiteral("Fraglimit"), choices.fraglimit);
    // Any kind other than NBlood and hDuke lands in the NetDuke32 branch below.
    if (kind == RoomKind::hDuke) {
        for (std::size_t i = 0; i < choices.hDukeOptions.size(); ++i) {
            add(QString::fromLatin1(kHDukeOptionCaptions[i]), enabledText(choices.hDukeOptions[i]));
        }
    } else {
        for (std::size_t i = 0; i < choices.netDuke32Options.size(); ++i) {
            add(QString::fromLatin1(kNetDuke32OptionCaptions[i]),
                enabledText(choices.netDuke32Options[i]));
        }
    }
    return rows;
}

}  // namespace quorvane
