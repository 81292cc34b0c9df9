// The member's "Ping" and "Location" columns: an echo pass over everybody in its list (the host,
// the other members and itself) on every probe interval, and a country pass whenever the host
// sends a new list. The member never probes over TCP; it only echoes the host's probes back.
#pragma once

#include "location/CountryPass.h"
#include "location/EchoPass.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class MemberTable;
class RoomLink;

class MemberRoomPings : public QObject {
    Q_OBJECT
  public:
    // `link` gives the window's connection to the host (or none); `databaseCandidates` are where
    // the country database is looked for (see countryDatabaseCandidates).
    MemberRoomPings(MemberTable& members, std::function<RoomLink*()> link,
                    QStringList databaseCandidates, QObject* parent = nullptr);

    // One echo pass over all rows, unless one is still running, nobody else is in the list or
    // the host is not connected.
    void ClientPingClients();
    // The host probed this member over the room connection: its line goes back unchanged.
    void TCPPingReply(const QString& line);
    // Looks every row's address up after the country pass's wait.
    void ClientRoomGetCountryList();
    // The window closed: whatever is out belongs to a room that is gone.
    void stop();

    // Where later passes look for the country database (tests give a test database).
    void setCountryDatabaseCandidates(const QStringList& candidates);
    // Pins the echo client's socket kinds down (tests); a running pass is dropped.
    void setEchoSocketKinds(const QList<platform::IcmpEcho::SocketKind>& kinds);

    const EchoPass& echoPass() const { return *m_echoPass; }

  Q_SIGNALS:
    // An echo pass is over, whether it reached the last row or not.
    void echoPassFinished();
    // A country pass is over, whatever it found.
    void countryPassFinished();
    // The room log's line for a machine that cannot send ICMP echo, once a room.
    void echoUnavailable(const QString& line);
    // The room log's line for a missing country database, once a run.
    void countryDatabaseMissing(const QString& line);

  private:
    void measured(int position, const QString& address, std::optional<qint64> milliseconds);
    void located(const LocatedRow& row);
    bool linkConnected() const;

    MemberTable& m_members;
    std::function<RoomLink*()> m_link;
    QStringList m_databaseCandidates;
    std::unique_ptr<EchoPass> m_echoPass;
    std::unique_ptr<CountryPass> m_countryPass;
    bool m_databaseMissingSaid = false;
};

}  // namespace quorvane
