// The host's hold on one member connection: what it has read and not yet handled, what it may
// still send, and how far its output has got. Shared by the room server's two halves: the
// connections with their limits, and the room's rules.
#pragma once

#include "net/LineCodec.h"
#include "net/RoomMessages.h"
#include "net/TokenBucket.h"
#include "room/RoomServer.h"

#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct RoomServer::PendingLine {
    LineKind kind;
    std::string line;
};

struct RoomServer::Connection {
    quint64 id = 0;
    QPointer<QTcpSocket> socket;
    QString address;
    QString port;
    net::LineDecoder decoder;
    std::deque<PendingLine> pending;  // lines read, not yet handled
    bool scheduled = false;           // a pass over pending is queued
    bool paused = false;              // the reader waits around a team change
    bool introduced = false;          // "AddUserToList" is taken once
    bool introductionRead = false;    // it waits in pending
    bool toldFull = false;            // "RoomIsFull" sent; nothing more is read or written
    bool dropping = false;            // closed by us; its departure is on its way
    qint64 sent = 0;                  // bytes the system has taken so far
    bool watched = false;             // its output is over the cap and being watched
    net::TokenBucket chatLimit;       // this member's chat lines
    bool toldChatTooFast = false;     // the member knows its last lines were not passed on
    net::TokenBucket readyLimit;      // this member's ready changes
    std::optional<bool> laterReady;   // the latest ready change over the limit, still to come
    bool readyTimerArmed = false;
    bool announced = false;  // a member of ours: it named its extensions
    std::vector<std::string> extensions;
    // In a private room: the introduction, until the member is known to be of ours or not.
    std::optional<net::MemberIntroduction> heldIntroduction;
    bool awaitingPassword = false;  // only its password is read until it is let in
    bool refused = false;           // told it may not try now; closing
    bool leaving = false;           // said it leaves on purpose
    bool lost = false;              // its connection failed (not closed by the member)

    bool speaks(std::string_view extension) const {
        return announced && net::hasExtension(extensions, extension);
    }

    bool awaitingIntroduction() const { return !introduced && !toldFull && !dropping && !refused; }
    // Holds a place in the room: the host counts it when deciding whether the room is full.
    bool holdsPlace() const { return introduced || toldFull; }

    bool isMember() const { return !toldFull && !dropping && !refused; }
};

namespace roomwire {

inline QString fromWire(const std::string& text) {
    return QString::fromStdString(text);
}

inline std::string toWire(const QString& text) {
    return text.toStdString();
}

}  // namespace roomwire

}  // namespace quorvane
