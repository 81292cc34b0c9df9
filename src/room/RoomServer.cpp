/*
 * Runs the host's room server: member connections send lines, dispatch turns each into a change of
 * the member table or a reply, and settings, member list, chat and keep-alive pings are broadcast
 * to everyone. m_showing is raised by open and close, and every deferred callback captures it and
 * does nothing once it differs, so work scheduled for one room never lands in the next. The member
 * list and the settings each go through a pending flag, so a burst of changes yields one broadcast
 * built from the latest state.
 */
#include "room/RoomServer.h"

#include "core/Timing.h"
#include "net/Fields.h"
#include "net/RoomMessages.h"
#include "room/RoomChatText.h"
#include "room/RoomServerConnection.h"

#include <QHostAddress>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace quorvane {

using roomwire::fromWire;
using roomwire::toWire;

namespace {

std::optional<quint16> portNumber(const QString& text) {
    // One to five ASCII digits with a value from 1 to 65535: "70000" passes the digit check and
    // fails the range, "0" fails the range.
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int value = text.toInt();
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(value);
}

// A member's text as the others get it: control characters (NUL, ESC, DEL...) become "?", as the
// master does, so no member can upset another's display or line handling.
std::string withoutControlCharacters(std::string text) {
    // Works on bytes, so only 0x00 to 0x1F and 0x7F change; bytes of 0x80 and above pass as they
    // are. Example: "a", tab, "b" becomes "a?b".
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return text;
}

bool isKnownRoomKind(const RoomSettings& settings) {
    // listingRefresh writes the players row only for settings lists of these row counts.
    const auto rows = settings.size();
    return rows == 17 || rows == 12 || rows == 4;
}

}  // namespace

RoomServer::RoomServer(MemberTable& members, QObject* parent)
    : QObject(parent), m_members(members) {
    connect(&m_server, &QTcpServer::newConnection, this, &RoomServer::accept);
    m_keepAlive.setSingleShot(false);
    // Repeats for the whole room; the check is skipped while the table has one row or fewer or the
    // server is not listening.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (m_members.rowCount() > 1 && isListening()) {
            TimeOutUserCheck();
        }
    });
    // Single shot, and armListingRefresh starts it only when idle, so several changes within the
    // wait give one refresh.
    m_listingRefresh.setSingleShot(true);
    connect(&m_listingRefresh, &QTimer::timeout, this, &RoomServer::listingRefresh);
}

RoomServer::~RoomServer() {
    // Closing here still tells members the room closed before the object goes.
    close();
}

void RoomServer::open(const Room& room) {
    // Raising m_showing voids every callback scheduled earlier; the pending flags are cleared too,
    // since a flag left set would make the new room's first list or settings wait for a callback
    // that now returns without sending.
    ++m_showing;
    m_userListPending = false;
    m_settingsPending = false;
    m_room = room;
    m_roomMap.reset();
    if (m_room.settings.size() > roomrow::kPlayers) {
        // Example: maxPlayers 8 gives "1/8".
        m_room.settings[roomrow::kPlayers].value = QStringLiteral("1/%1").arg(m_room.maxPlayers);
    }
    timing::start(m_keepAlive, timing::kRoomKeepAlive);
    Q_EMIT settingsChanged();
}

void RoomServer::close() {
    ++m_showing;
    m_userListPending = false;
    m_settingsPending = false;
    m_keepAlive.stop();
    m_listingRefresh.stop();
    m_server.close();
    for (const auto& connection : m_connections) {
        if (!connection->socket) {
            continue;
        }
        // Disconnected first, so nothing the socket signals while closing reaches this server.
        connection->socket->disconnect(this);
        // Introduced members that speak the events extension are told the room closed; every other
        // socket is aborted and deleted later.
        if (connection->isMember() && connection->introduced &&
            connection->speaks(net::kEventsExtension)) {
            sayRoomClosed(connection->socket);
        } else {
            connection->socket->abort();
            connection->socket->deleteLater();
        }
    }
    m_connections.clear();
}

bool RoomServer::listen(const QString& portText) {
    // Listening already counts as success and logs nothing.
    if (isListening()) {
        return true;
    }
    const std::optional<quint16> port = portNumber(portText);
    if (port && m_server.listen(QHostAddress::Any, *port)) {
        Q_EMIT logLine(QStringLiteral("You are now hosting a room on TCP port %1.").arg(*port));
        return true;
    }
    // An invalid port text is shown as typed, a valid port as its number.
    const QString shown = port ? QString::number(*port) : portText;
    Q_EMIT logLine(QStringLiteral("Your room failed to start on TCP port %1.").arg(shown));
    Q_EMIT logLine(QStringLiteral(
        "Try enabling UPnP in the \"Settings\" and \"Multiplayer and Networking\" menu, or "
        "changing the port number."));
    Q_EMIT logLine(QStringLiteral(
        "You may need to forward your ports on your Router, or enable UPnP on your Router "
        "settings."));
    Q_EMIT logLine(QStringLiteral(
        "Your port could also be in use by another program or not closed properly."));
    return false;
}

void RoomServer::dispatch(Connection& connection, LineKind kind, const std::string& line) {
    const net::Fields fields = net::Fields::split(line);
    const std::string& keyword = fields.keyword();
    const QString address = connection.address;
    const QString port = connection.port;
    // A held introduction is settled by the next line: only a member of ours names its
    // extensions there, anybody else is let in as the design lets everybody in.
    if (connection.heldIntroduction && !connection.announced && kind != LineKind::Extensions) {
        admitHeld(connection);
        // admitHeld may have turned the connection away; then this line is not handled.
        if (!connection.isMember()) {
            return;
        }
    }
    if (kind == LineKind::GameType) {
        ServerSendGameType(address, port);
    } else if (kind == LineKind::Introduction) {
        const net::MemberIntroduction member = net::parseAddUserToList(fields);
        if (m_room.isPrivate) {
            holdIntroduction(connection, member);
        } else {
            introduce(connection, member);
        }
    } else if (kind == LineKind::Extensions) {
        announced(connection, fields);
    } else if (kind == LineKind::Password) {
        passwordPresented(connection, net::parseQuorvanePassword(fields));
    } else if (kind == LineKind::GameNotStarted) {
        gameNotStarted(connection, net::parseEventText(fields, 1));
    } else if (kind == LineKind::RemotePort) {
        SendToClientThatWantedRemotePort(address, port);
    } else if (kind == LineKind::Ready) {
        // Ready and not-ready share this kind; only the keyword tells them apart.
        const bool ready = keyword == net::kClientSentReadyMessage;
        // While a delayed reply is armed or the limiter refuses, only the latest wish is kept in
        // laterReady, so a burst of toggles ends in the member's last choice.
        if (connection.readyTimerArmed ||
            !connection.readyLimit.take(std::chrono::steady_clock::now(), m_limits.readyRate,
                                        m_limits.readyBurst)) {
            connection.laterReady = ready;
            armLaterReady(connection);
        } else if (ready) {
            RoomOwnerUpdateClientReady(address, port);
        } else {
            RoomOwnerUpdateClientNotReady(address, port);
        }
    } else if (kind == LineKind::Team) {
        const std::string team = net::parseClientSentTeamChanged(fields);
        if (!net::isTeamName(team)) {
            return;
        }
        // The reader holds this member's later lines until the change is in the table.
        connection.paused = true;
        const quint64 id = connection.id;
        const quint64 showing = m_showing;
        const int pause = timing::scaled(timing::kTeamChangePause);
        QTimer::singleShot(
            pause, Qt::PreciseTimer, this, [this, id, showing, address, port, team, pause] {
                if (showing != m_showing) {
                    return;
                }
                ClientSentTeamSelection(address, port, fromWire(team));
                QTimer::singleShot(pause, Qt::PreciseTimer, this, [this, id, showing] {
                    Connection* paused = showing == m_showing ? find(id) : nullptr;
                    if (paused) {
                        paused->paused = false;
                        scheduleLines(id);
                    }
                });
            });
    } else if (kind == LineKind::ChatTooFast) {
        tellChatTooFast(connection);
    } else if (kind == LineKind::Chat) {
        // Nickname and text are cleaned of control characters before they are logged or relayed.
        net::ChatLine chat = net::parseRoomChat(fields);
        chat.nickname = withoutControlCharacters(std::move(chat.nickname));
        chat.text = withoutControlCharacters(std::move(chat.text));
        ServerRoomRecieveChatMessage(address, chat);
    } else if (kind == LineKind::TcpPing) {
        // The probe line goes out unchanged, so its reply can echo it exactly.
        Q_EMIT tcpPingReceived(fromWire(line));
    }
}

void RoomServer::armLaterReady(Connection& connection) {
    // At most one timer per connection; later wishes overwrite laterReady instead.
    if (connection.readyTimerArmed) {
        return;
    }
    connection.readyTimerArmed = true;
    const quint64 id = connection.id;
    const quint64 showing = m_showing;
    // One token's time plus a millisecond: readyRate 4 gives 251 ms; a rate of 0 or less gives 1
    // ms.
    const auto wait = std::chrono::milliseconds(
        m_limits.readyRate > 0 ? static_cast<long>(1000.0 / m_limits.readyRate) + 1 : 1);
    QTimer::singleShot(wait, Qt::PreciseTimer, this, [this, id, showing] {
        Connection* connection = showing == m_showing ? find(id) : nullptr;
        if (!connection) {
            return;
        }
        connection->readyTimerArmed = false;
        // Nothing is sent when no wish waits or the connection has stopped being a member.
        if (!connection->laterReady || !connection->isMember()) {
            return;
        }
        if (!connection->readyLimit.take(std::chrono::steady_clock::now(), m_limits.readyRate,
                                         m_limits.readyBurst)) {
            // Still refused: the wait starts again and the wish stays kept.
            armLaterReady(*connection);
            return;
        }
        const bool ready = *connection->laterReady;
        connection->laterReady.reset();
        if (ready) {
            RoomOwnerUpdateClientReady(connection->address, connection->port);
        } else {
            RoomOwnerUpdateClientNotReady(connection->address, connection->port);
        }
    });
}

void RoomServer::introduce(Connection& connection, const net::MemberIntroduction& member) {
    // A game port that is not a port would stop every launch of the room later: refused now.
    if (!portNumber(fromWire(member.gamePort))) {
        drop(connection);
        return;
    }
    // Connections let in together may introduce themselves into a room that has filled since.
    const auto placesHeld = std::count_if(m_connections.begin(), m_connections.end(),
                                          [](const auto& other) { return other->holdsPlace(); });
    // With maxPlayers 8, seven connections holding a place are enough to refuse the newcomer.
    if (placesHeld + 1 >= m_room.maxPlayers) {
        CheckRoomFull(connection);
        return;
    }
    // Set before the row is added: close and TimeOutUserCheck go by the connection state, not by
    // the table.
    connection.introduced = true;
    AddClientInfoToList(connection.address, connection.port, member);
}

void RoomServer::armListingRefresh() {
    if (!m_listingRefresh.isActive()) {
        timing::start(m_listingRefresh, timing::kListingRefresh);
    }
}

void RoomServer::listingRefresh() {
    // Example: 3 rows and maxPlayers 8 give "3/8". The settings are sent afterwards for any room
    // kind.
    if (isKnownRoomKind(m_room.settings)) {
        m_room.settings[roomrow::kPlayers].value =
            QStringLiteral("%1/%2").arg(m_members.rowCount()).arg(m_room.maxPlayers);
        Q_EMIT settingsChanged();
        Q_EMIT listingRefreshed();
    }
    settingsSoon();
}

void RoomServer::AddClientInfoToList(const QString& address, const QString& port,
                                     const net::MemberIntroduction& member) {
    // Each text the member sent is cleaned and cut to maxMemberText characters; address and port
    // come from the connection itself, not from the member's line.
    const auto bounded = [this](const std::string& text) {
        return fromWire(withoutControlCharacters(text)).left(m_limits.maxMemberText);
    };
    const QString nickname = bounded(member.nickname);
    m_members.addMember({nickname, bounded(member.osDescription), address,
                         bounded(member.localAddress), QStringLiteral(" "), port,
                         bounded(member.gamePort)});
    Q_EMIT logLine(nickname + QStringLiteral(" joined the room."));
    Q_EMIT memberAdded(address, port);
}

// Replies go to the connection the request came on: two members behind different routers may
// well share a remote port.
void RoomServer::SendToClientThatWantedRemotePort(const QString& address, const QString& port) {
    writeWhere(net::buildYourRemotePortIs(toWire(port)), [&](const Connection& connection) {
        return connection.address == address && connection.port == port;
    });
}

void RoomServer::ServerSendGameType(const QString& address, const QString& port) {
    const std::string line =
        net::buildYourGameTypeIs({toWire(m_room.sourcePortName), toWire(m_room.announcedGameType)});
    // Matched by address and port together, like the remote port reply.
    writeWhere(line, [&](const Connection& connection) {
        return connection.address == address && connection.port == port;
    });
}

void RoomServer::CheckRoomFull(Connection& newcomer) {
    // The line is written only when it encodes; toldFull is set either way.
    if (const auto encoded = net::encodeLineChecked(net::buildRoomIsFull())) {
        write(newcomer, *encoded);
    }
    newcomer.toldFull = true;
    if (newcomer.socket) {
        // disconnectFromHost closes after pending data is written, so the full notice can still
        // leave.
        newcomer.socket->disconnectFromHost();
    }
}

void RoomServer::RoomOwnerUpdateClientReady(const QString& address, const QString& port) {
    m_members.setReady(address, port, true);
    // The broadcast is deferred and merged with other changes by
    // ServerRoomSendUserListToAllClients.
    ServerRoomSendUserListToAllClients();
}

void RoomServer::RoomOwnerUpdateClientNotReady(const QString& address, const QString& port) {
    m_members.setReady(address, port, false);
    ServerRoomSendUserListToAllClients();
}

void RoomServer::ClientSentTeamSelection(const QString& address, const QString& port,
                                         const QString& team) {
    m_members.setTeam(address, port, team);
    const quint64 showing = m_showing;
    // The list goes out after a further pause, and only while the same room is still shown.
    timing::singleShot(timing::kTeamChangePause, this, [this, showing] {
        if (showing == m_showing) {
            ServerRoomSendUserListToAllClients();
        }
    });
}

void RoomServer::tellChatTooFast(Connection& connection) {
    // Said as the host's own chat, to that member alone: the room wire has no other way.
    const std::string line =
        net::buildRoomChat({toWire(m_room.hostNickname), std::string(kChatTooFast)});
    if (const auto encoded = net::encodeLineChecked(line)) {
        write(connection, *encoded);
    }
}

void RoomServer::ServerRoomRecieveChatMessage(const QString& /*address*/,
                                              const net::ChatLine& chat) {
    // The log shows the cleaned line, the same one broadcast to the others.
    Q_EMIT logLine(fromWire(chat.nickname) + QStringLiteral(": ") + fromWire(chat.text));
    broadcast(net::buildRoomChat(chat));
}

bool RoomServer::ServerRoomSendChatMessageToClientsTyped(const QString& text) {
    // Empty text or no server sends nothing and returns false, so the caller can keep what was
    // typed.
    if (!isListening() || text.isEmpty()) {
        return false;
    }
    broadcast(net::buildRoomChat({toWire(m_room.hostNickname), toWire(text)}));
    // The host's log shows what members receive: text after the first "~" is cut and characters
    // outside 7-bit text become "?".
    const QString received = chatTextAsReceived(text);
    Q_EMIT logLine(m_room.hostNickname + QStringLiteral(": ") + received);
    // The hint is logged the first time a text is changed in transit.
    if (received != text && !m_chatHintGiven) {
        m_chatHintGiven = true;
        Q_EMIT logLine(QString::fromLatin1(kChatTextHint));
    }
    return true;
}

void RoomServer::settingsSoon() {
    if (m_settingsPending) {
        return;
    }
    m_settingsPending = true;
    const quint64 showing = m_showing;
    // Queued to the event loop, so changes made in the same turn share one broadcast.
    QMetaObject::invokeMethod(
        this,
        [this, showing] {
            // A direct call of ServerRoomSendSettingsToAllClients in the meantime clears the flag,
            // and this queued call then sends nothing.
            if (showing == m_showing && m_settingsPending) {
                ServerRoomSendSettingsToAllClients();
            }
        },
        Qt::QueuedConnection);
}

void RoomServer::ServerRoomSendSettingsToAllClients() {
    // Cleared first, so a later settingsSoon can schedule again even when nothing is listening.
    m_settingsPending = false;
    if (!isListening()) {
        return;
    }
    std::vector<net::SettingsRow> rows;
    rows.reserve(static_cast<std::size_t>(m_room.settings.size()));
    for (const RoomSettingsRow& row : m_room.settings) {
        rows.push_back({toWire(row.caption), toWire(row.value)});
    }
    broadcast(net::buildRoomSettingsUpdate(rows).line);
    // The map announcement follows every settings update; members skip one that repeats the last.
    sendRoomMap();
}

void RoomServer::ServerRoomSendUserListToAllClients() {
    // One list waits at a time: it is built when it goes, so it always shows the latest table.
    if (m_userListPending) {
        return;
    }
    m_userListPending = true;
    const quint64 showing = m_showing;
    // Built only when the timer fires, so every change made during the pause is in this one list.
    timing::singleShot(timing::kMemberListPause, this, [this, showing] {
        if (showing != m_showing) {
            return;
        }
        // Cleared before sending, so changes made after this point schedule a new list.
        m_userListPending = false;
        if (!isListening()) {
            return;
        }
        broadcast(net::buildUserRoomSettingsUpdate(m_members.wireRows()).line);
    });
}

void RoomServer::ServerRemoveDisconnectedUser(const QString& address, const QString& port,
                                              bool onPurpose) {
    // Nicknames are read before the rows are removed; afterwards they are gone. One address and
    // port may have several rows, each logged.
    QStringList leaving;
    for (const int row : m_members.memberRows(address, port)) {
        leaving.append(m_members.cell(row, membercol::kNicknames));
    }
    m_members.removeMember(address, port);
    for (const QString& nickname : leaving) {
        Q_EMIT logLine(nickname + (onPurpose ? QStringLiteral(" left the room.")
                                             : QStringLiteral(" lost the connection.")));
    }
}

void RoomServer::TimeOutUserCheck() {
    // Every member row must belong to a live connection; a row left behind by a connection
    // that went without its departure being seen is removed and the members told.
    const int removed =
        m_members.removeMembersWithout([this](const QString& address, const QString& port) {
            for (const auto& connection : m_connections) {
                if (connection->isMember() && connection->address == address &&
                    connection->port == port) {
                    return true;
                }
            }
            return false;
        });
    if (removed > 0) {
        ServerRoomSendUserListToAllClients();
    }
    // The ping goes to everyone on every tick, whether or not rows were removed.
    broadcast(net::buildPingPong());
}

}  // namespace quorvane
