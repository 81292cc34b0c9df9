// The host's "Ping" and "Location" columns: an echo pass over the members on every probe
// interval, a TCP probe over the room connection for a member that does not answer echo, and a
// country pass whenever somebody's address may be new. Nothing of it goes to the members.
#pragma once

#include "location/CountryPass.h"
#include "location/EchoPass.h"
#include "location/TcpPingProbes.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvane {

class MemberTable;
class RoomServer;

class HostRoomPings : public QObject {
    Q_OBJECT
  public:
    // `databaseCandidates` are where the country database is looked for (see
    // countryDatabaseCandidates); `echoSocketKinds` pins the echo client down (tests).
    HostRoomPings(MemberTable& members, RoomServer& server, QStringList databaseCandidates,
                  const QList<platform::IcmpEcho::SocketKind>& echoSocketKinds =
                      {platform::IcmpEcho::SocketKind::Datagram,
                       platform::IcmpEcho::SocketKind::Raw},
                  QObject* parent = nullptr);

    // One echo pass over the member rows, unless one is still running or nobody is there to
    // measure.
    void HostPingClients();
    // A member echoed a probe: its row shows the estimate.
    void TCPPingRecieved(const QString& line);
    // Looks every row's address up after the country pass's wait.
    void HostRoomGetCountryList();
    // The room closed: what is out is no longer waited for.
    void stop();
    // Where later passes look for the country database (tests give a test database).
    void setCountryDatabaseCandidates(const QStringList& candidates);

    const EchoPass& echoPass() const { return m_echoPass; }
    const TcpPingProbes& probes() const { return m_probes; }

  Q_SIGNALS:
    // A country pass is over, whatever it found.
    void countryPassFinished();
    // The room log's line for a machine that cannot send ICMP echo, once a room.
    void echoUnavailable(const QString& line);
    // The room log's line for a missing country database, once a run.
    void countryDatabaseMissing(const QString& line);

  private:
    void measured(int position, const QString& address, std::optional<qint64> milliseconds);
    void HostPingClientsByTCP(const QString& pingPort);
    void located(const LocatedRow& row);

    MemberTable& m_members;
    RoomServer& m_server;
    EchoPass m_echoPass;
    TcpPingProbes m_probes;
    std::unique_ptr<CountryPass> m_countryPass;
    bool m_databaseMissingSaid = false;
};

}  // namespace quorvane
