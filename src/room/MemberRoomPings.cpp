#include "room/MemberRoomPings.h"

#include "location/PingText.h"
#include "room/RoomLink.h"
#include "roomdata/MemberTable.h"

namespace quorvane {

namespace {

// With only one row there is nobody but the host, or nobody but this member, to compare.
constexpr int kRowsForAPass = 2;

}  // namespace

MemberRoomPings::MemberRoomPings(MemberTable& members, std::function<RoomLink*()> link,
                                 QStringList databaseCandidates, QObject* parent)
    : QObject(parent), m_members(members), m_link(std::move(link)) {
    setEchoSocketKinds(
        {platform::IcmpEcho::SocketKind::Datagram, platform::IcmpEcho::SocketKind::Raw});
    setCountryDatabaseCandidates(std::move(databaseCandidates));
}

bool MemberRoomPings::linkConnected() const {
    RoomLink* link = m_link ? m_link() : nullptr;
    return link != nullptr && link->isConnected();
}

void MemberRoomPings::ClientPingClients() {
    if (m_members.rowCount() < kRowsForAPass || !linkConnected()) {
        return;
    }
    QStringList addresses;
    for (int row = 0; row < m_members.rowCount(); ++row) {
        addresses.append(m_members.cell(row, membercol::kRemoteIps));
    }
    m_echoPass->start(addresses);  // refused while the last pass still runs
}

void MemberRoomPings::measured(int position, const QString& address,
                               std::optional<qint64> milliseconds) {
    // The host may have sent a new list while the echo was out: a row that now holds somebody
    // else does not take this reading.
    if (position >= m_members.rowCount() ||
        m_members.cell(position, membercol::kRemoteIps) != address) {
        return;
    }
    m_members.setCell(position, membercol::kPing, memberPingText(milliseconds));
}

void MemberRoomPings::TCPPingReply(const QString& line) {
    if (linkConnected()) {
        m_link()->sendLine(line);  // a failure to send is no matter: the next probe will come
    }
}

void MemberRoomPings::ClientRoomGetCountryList() {
    m_countryPass->start();
}

void MemberRoomPings::located(const LocatedRow& row) {
    if (row.position >= m_members.rowCount() ||
        m_members.cell(row.position, membercol::kRemoteIps) != row.address) {
        return;
    }
    m_members.setCell(row.position, membercol::kLocation, row.country->locationText());
    m_members.setCellImage(row.position, membercol::kLocation, row.country->flagImage);
}

void MemberRoomPings::setCountryDatabaseCandidates(const QStringList& candidates) {
    m_databaseCandidates = candidates;
    // A new pass object also drops the passes still waiting or looking up.
    m_countryPass = std::make_unique<CountryPass>(m_databaseCandidates, [this] {
        QStringList addresses;
        for (int row = 0; row < m_members.rowCount(); ++row) {
            addresses.append(m_members.cell(row, membercol::kRemoteIps));
        }
        return addresses;
    });
    connect(m_countryPass.get(), &CountryPass::located, this, &MemberRoomPings::located);
    connect(m_countryPass.get(), &CountryPass::databaseMissing, this, [this](const QString& line) {
        if (!m_databaseMissingSaid) {
            m_databaseMissingSaid = true;
            Q_EMIT countryDatabaseMissing(line);
        }
    });
    connect(m_countryPass.get(), &CountryPass::finished, this,
            &MemberRoomPings::countryPassFinished);
}

void MemberRoomPings::setEchoSocketKinds(const QList<platform::IcmpEcho::SocketKind>& kinds) {
    m_echoPass = std::make_unique<EchoPass>(kinds);
    connect(m_echoPass.get(), &EchoPass::measured, this, &MemberRoomPings::measured);
    connect(m_echoPass.get(), &EchoPass::finished, this, &MemberRoomPings::echoPassFinished);
    connect(m_echoPass.get(), &EchoPass::echoUnavailable, this, &MemberRoomPings::echoUnavailable);
}

void MemberRoomPings::stop() {
    m_echoPass->cancel();
    // Lookups for the room left behind must not land in the next room's list.
    setCountryDatabaseCandidates(m_databaseCandidates);
}

}  // namespace quorvane
