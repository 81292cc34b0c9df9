// The room as the host describes it: the settings, the members (keeping what was measured of
// them), and the controls and teams the room's source port and game type call for.
#include "room/RoomWindow.h"

#include "core/WireStrings.h"
#include "net/RoomMessages.h"
#include "roomdata/RoomSettings.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

using wirestrings::fieldsOf;
using wirestrings::text;

namespace {

// Source port names are matched exactly, case included.
const QString kHDuke = QStringLiteral("hDuke");
const QString kNetDuke32 = QStringLiteral("NetDuke32");
const QString kNBlood = QStringLiteral("NBlood");

// Names Team 1 to Team count; a count of 0 or less gives an empty list.
QStringList teams(int count) {
    QStringList names;
    for (int team = 1; team <= count; ++team) {
        names.append(QStringLiteral("Team %1").arg(team));
    }
    return names;
}

}  // namespace

// hDuke shows the spectator, demo and team controls, NetDuke32 only the team list, and NBlood
// none. Any other name returns early and leaves every control as it was.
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
    // An empty list also disables the choice, so nothing can be sent from it.
    m_team.setEnabled(!names.isEmpty());
}

void RoomWindow::fillTeamsFor(const QString& gameType, bool onlyWhenEmpty) {
    // With onlyWhenEmpty, a list already filled is kept, so a chosen team survives. The three
    // non-team types clear the list either way, and any other game type leaves it untouched.
    const bool fill = !onlyWhenEmpty || m_team.entries().isEmpty();
    // For example, "Team Dukematch" gives Team 1 to Team 9, while the special-respawn variant
    // gives only two teams.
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

void RoomWindow::followSettingsSourcePort() {
    // The caption is checked before the value is used, since the host decides what sits at each
    // row; NBlood is not followed here.
    if (m_settings.rowCount() > roomrow::kSourcePort &&
        m_settings.cell(roomrow::kSourcePort, 0) == QStringLiteral("SourcePort")) {
        const QString sourcePort = m_settings.cell(roomrow::kSourcePort, 1);
        if (sourcePort == kHDuke || sourcePort == kNetDuke32) {
            applyShownControls(sourcePort);
        }
    }
}

void RoomWindow::ClientSendTeamSelection(const QString& team) {
    if (isLinkConnected() && net::isTeamName(team.toStdString())) {
        m_link->sendLine(text(net::buildClientSentTeamChanged(team.toStdString())));
    }
}

void RoomWindow::UpdateClientRoomSettings(const QString& line) {
    // Settings that arrive while the member's game runs are dropped, not kept for later, because
    // the pending copy was already cleared.
    if (!isLinkConnected() || m_memberGameRunning) {
        return;
    }
    const std::vector<net::SettingsRow> rows = net::parseRoomSettingsUpdate(fieldsOf(line));
    m_settings.clear();
    // Rows beyond 17 are discarded.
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
        // If two rows share an address and port, insert keeps the later row's reading.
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
        // The first column is left empty, and the ready flag chooses the row's icon.
        m_members.addRow({QString(), text(row.nickname), text(row.osDescription), address,
                          text(row.localAddress), text(row.team), port, text(row.udpPort),
                          reading.ping, reading.location},
                         row.ready ? MemberTable::kReadyIcon : MemberTable::kNotReadyIcon);
        // The flag image is copied back only when one was measured.
        if (reading.flag != Table::kNoImage) {
            m_members.setCellImage(m_members.rowCount() - 1, membercol::kLocation, reading.flag);
        }
    }
    // Every rebuilt list asks for country lookups, even when nobody is new.
    ClientRoomGetCountryList();
}

void RoomWindow::UpdateClientGameType() {
    // With one settings row or none, the controls and teams are left alone.
    if (m_settings.rowCount() <= 1) {
        return;
    }
    applyShownControls(m_sourcePortName);
    // For hDuke the list is emptied and refilled from the announced type, so a team chosen earlier
    // is lost; a type that fillTeamsFor does not know leaves the list empty.
    if (m_sourcePortName == kHDuke && isLinkConnected()) {
        m_team.setEntries({});
        fillTeamsFor(m_announcedGameType, false);
    }
}

void RoomWindow::ClientRoomGetCountryList() {
    Q_EMIT countryLookupDue();
}

}  // namespace quorvane
