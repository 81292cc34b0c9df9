#include "room/HostRoomPings.h"

#include "location/PingText.h"
#include "room/RoomServer.h"
#include "roomdata/MemberTable.h"

namespace quorvane {

namespace {

// The echo pass measures the member rows: the host never measures its own.
constexpr int kFirstMemberRow = 1;

}  // namespace

HostRoomPings::HostRoomPings(MemberTable& members, RoomServer& server,
                             QStringList databaseCandidates,
                             const QList<platform::IcmpEcho::SocketKind>& echoSocketKinds,
                             QObject* parent)
    : QObject(parent), m_members(members), m_server(server), m_echoPass(echoSocketKinds) {
    setCountryDatabaseCandidates(databaseCandidates);
    connect(&m_echoPass, &EchoPass::measured, this, &HostRoomPings::measured);
    connect(&m_echoPass, &EchoPass::echoUnavailable, this, &HostRoomPings::echoUnavailable);
    connect(&m_server, &RoomServer::tcpPingReceived, this, &HostRoomPings::TCPPingRecieved);
}

void HostRoomPings::HostPingClients() {
    if (m_members.rowCount() <= kFirstMemberRow || !m_server.isListening()) {
        return;
    }
    QStringList addresses;
    for (int row = kFirstMemberRow; row < m_members.rowCount(); ++row) {
        addresses.append(m_members.cell(row, membercol::kRemoteIps));
    }
    m_echoPass.start(addresses);  // refused while the last pass still runs
}

void HostRoomPings::measured(int position, const QString& address,
                             std::optional<qint64> milliseconds) {
    const int row = kFirstMemberRow + position;
    // A row that left while its echo was out is not somebody else's reading.
    if (m_members.cell(row, membercol::kRemoteIps) != address) {
        return;
    }
    if (const std::optional<QString> text =
            echoPingText(milliseconds.value_or(kEchoTimeoutReading))) {
        m_members.setCell(row, membercol::kPing, *text);
        return;
    }
    HostPingClientsByTCP(m_members.cell(row, membercol::kRemotePort));
}

void HostRoomPings::HostPingClientsByTCP(const QString& pingPort) {
    if (!m_server.isListening() || pingPort.isEmpty()) {
        return;
    }
    m_probes.begin(pingPort);
    if (m_server.sendToRemotePort(pingPort, QStringLiteral("TCPPing~") + pingPort) == 0) {
        m_probes.forget(pingPort);  // the member left: no answer will come
    }
}

void HostRoomPings::TCPPingRecieved(const QString& line) {
    if (!m_server.isListening()) {
        return;
    }
    const QString echoedPort = line.section(QLatin1Char('~'), 1, 1);
    const std::optional<QString> text = m_probes.answer(echoedPort);
    if (!text) {
        return;
    }
    // Two rows with one port (a member listed twice) show the same estimate.
    for (int row = kFirstMemberRow; row < m_members.rowCount(); ++row) {
        if (m_members.cell(row, membercol::kRemotePort) == echoedPort) {
            m_members.setCell(row, membercol::kPing, *text);
        }
    }
}

void HostRoomPings::setCountryDatabaseCandidates(const QStringList& candidates) {
    m_countryPass = std::make_unique<CountryPass>(candidates, [this] {
        QStringList addresses;
        for (int row = 0; row < m_members.rowCount(); ++row) {
            addresses.append(m_members.cell(row, membercol::kRemoteIps));
        }
        return addresses;
    });
    connect(m_countryPass.get(), &CountryPass::located, this, &HostRoomPings::located);
    connect(m_countryPass.get(), &CountryPass::databaseMissing, this, [this](const QString& line) {
        if (!m_databaseMissingSaid) {
            m_databaseMissingSaid = true;
            Q_EMIT countryDatabaseMissing(line);
        }
    });
    connect(m_countryPass.get(), &CountryPass::finished, this, &HostRoomPings::countryPassFinished);
}

void HostRoomPings::HostRoomGetCountryList() {
    m_countryPass->start();
}

void HostRoomPings::located(const LocatedRow& row) {
    // The list may have changed since the addresses were read: only the row still holding the
    // address looked up takes its country.
    if (m_members.cell(row.position, membercol::kRemoteIps) != row.address) {
        return;
    }
    m_members.setCell(row.position, membercol::kLocation, row.country->locationText());
    m_members.setCellImage(row.position, membercol::kLocation, row.country->flagImage);
}

void HostRoomPings::stop() {
    m_echoPass.cancel();
    m_probes.clear();
}

}  // namespace quorvane
