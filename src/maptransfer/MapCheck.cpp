/*
 * Runs the member's map check as a chain of steps held in m_step: a first wait, a look at the room
 * settings, a connect, a second wait, the request, then the length header and the content. The
 * single m_timer serves whichever step is current, and timeUp() uses m_step to decide what its
 * firing means; socket signals lead to receive() and connectionLost(), which also decide by
 * m_step. Every outcome ends in finish(), which returns to Idle and emits finished(); only
 * cancel() returns to Idle without it.
 */
#include "maptransfer/MapCheck.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/MapName.h"
#include "core/Timing.h"
#include "elements/MessageLog.h"
#include "net/LineCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {
// What the socket may hold that the file has not taken yet: the map flows through in pieces of
// at most this size, it is never gathered in memory.
constexpr qint64 kReadBufferBytes = 512 * 1024;
}  // namespace

MapCheck::MapCheck(const ConfigStore& config, MessageLog& log, RoomSettingsSource settings,
                   QObject* parent)
    : QObject(parent), m_config(config), m_log(log), m_settings(std::move(settings)) {
    // Each step restarts this one timer for its own wait or limit, so a firing always belongs to
    // the current step.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MapCheck::timeUp);
    // This timer repeats; request() starts it, and finish(), fail(), complete() and cancel() stop
    // it.
    connect(&m_rateCheck, &QTimer::timeout, this, &MapCheck::checkRate);
}

MapCheck::~MapCheck() {
    cancel();
}

void MapCheck::ClientUserMapCheckFileTransfer(const QString& hostAddress, quint16 port) {
    if (isRunning()) {
        return;
    }
    m_hostAddress = hostAddress;
    m_port = port;
    // When the delay runs out, timeUp() sees FirstWait and calls checkSettings().
    m_step = Step::FirstWait;
    // The room's settings arrive from the host meanwhile.
    timing::start(m_timer, timing::kMapCheckDelay);
}

void MapCheck::cancel() {
    m_timer.stop();
    m_rateCheck.stop();
    closeConnection(true);
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_step = Step::Idle;
}

void MapCheck::timeUp() {
    switch (m_step) {
        case Step::FirstWait:
            checkSettings();
            break;
        case Step::Connecting:
            connectFailed();
            break;
        case Step::SecondWait:
            request();
            break;
        case Step::Length:
        case Step::Content:
            fail();  // nothing arrived for the stall limit
            break;
        case Step::Idle:
            break;
    }
}

void MapCheck::checkSettings() {
    const RoomSettings settings = m_settings ? m_settings() : RoomSettings();
    // Settings with no entry at roomrow::kMap, which includes the empty list used when there is no
    // source, hold no map to check.
    if (settings.size() <= roomrow::kMap) {
        finish();
        return;
    }
    const QString map = roomMap(settings);
    const MapRequestKind* kind = mapRequestKindForGame(roomGame(settings));
    if (kind == nullptr || !isUserMapName(map)) {
        finish();
        return;
    }
    if (!isSafeMapFileName(map)) {
        // The host's name would reach outside the user-map folder or is no file name at all.
        m_log.append(QString());
        m_log.append(
            QStringLiteral("The room's map name is not a plain file name; it was not fetched: ") +
            map);
        finish();
        return;
    }
    fetch(*kind, map);
}

void MapCheck::fetch(const MapRequestKind& kind, const QString& map) {
    m_kind = &kind;
    m_folder = m_config.readText(configsection::kUsermaps, kind.folderKey);
    m_localPath = userMapPath(m_folder, map);
    // A map of that name is the player's own, whatever it holds.
    if (QFileInfo::exists(m_localPath)) {
        finish();
        return;
    }
    // If the connect limit passes before connected arrives, timeUp() sees Connecting and gives up
    // through connectFailed().
    m_step = Step::Connecting;
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    // With the read buffer full, the socket stops taking bytes from the system, so a fast host
    // waits for the file instead of filling memory.
    socket->setReadBufferSize(kReadBufferBytes);
    connect(socket, &QTcpSocket::connected, this, [this] {
        // The step check keeps a late connected signal from restarting the timer once the check
        // has moved on.
        if (m_step == Step::Connecting) {
            m_step = Step::SecondWait;
            timing::start(m_timer, timing::kMapRequestDelay);
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, &MapCheck::receive);
    connect(socket, &QTcpSocket::errorOccurred, this, &MapCheck::connectionLost);
    // Errors and disconnects lead to the same handler. closeConnection() cuts these links first,
    // so once a check has failed or finished, the handler is not called again.
    connect(socket, &QTcpSocket::disconnected, this, &MapCheck::connectionLost);
    timing::start(m_timer, timing::kMapConnectLimit);
    socket->connectToHost(m_hostAddress, m_port);
}

void MapCheck::connectFailed() {
    closeConnection(true);
    m_log.append(QStringLiteral("Unable to get/transfer the UserMap file because cannot connect "
                                "to the Room owners Host TCP port ") +
                 QString::number(kMapFilePort) + QStringLiteral("."));
    finish();
}

void MapCheck::request() {
    // A file may have appeared at the path during the waits. It is removed so that the fetched map
    // can take its place.
    if (QFileInfo::exists(m_localPath) && QFile::remove(m_localPath)) {
        m_log.append(QStringLiteral("Deleted old file"));
    }
    if (!userMapFolderUsable(m_folder)) {
        fail();
        return;
    }
    // The bytes go to a temporary file beside the map that takes its name only when complete.
    m_file = std::make_unique<QSaveFile>(m_localPath);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail();
        return;
    }
    // connectionLost() ignores SecondWait, so a connection that dropped during that wait is caught
    // here.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        fail();
        return;
    }
    const std::string line = net::encodeLine(m_kind->requestLine.toStdString());
    if (m_socket->write(line.data(), static_cast<qint64>(line.size())) !=
        static_cast<qint64>(line.size())) {
        fail();
        return;
    }
    m_log.append(QStringLiteral("Sent request to get file"));
    m_step = Step::Length;
    m_remaining = 0;
    timing::start(m_timer, timing::kTransferStall);
    m_windowBytes = 0;
    m_window.start();
    timing::start(m_rateCheck, timing::kTransferStall);
    // receive() ignored any bytes that came before the step became Length, and readyRead does not
    // fire again for bytes already buffered, so they are read now.
    receive();
}

void MapCheck::receive() {
    if (!m_socket || (m_step != Step::Length && m_step != Step::Content)) {
        return;
    }
    if (m_socket->bytesAvailable() > 0) {
        timing::start(m_timer, timing::kTransferStall);
    }
    if (m_step == Step::Length) {
        // A partial header stays in the socket's buffer until the rest arrives.
        if (m_socket->bytesAvailable() < kMapLengthBytes) {
            return;
        }
        char head[kMapLengthBytes];
        m_socket->read(head, kMapLengthBytes);
        m_windowBytes += kMapLengthBytes;
        const qint64 length = decodeMapLength(head);
        m_log.append(QStringLiteral("Received file length (") + QString::number(length) +
                     QStringLiteral(" bytes)"));
        if (!isAcceptableMapLength(length)) {
            fail();
            return;
        }
        m_remaining = length;
        // The code falls through to the loop, so content that arrived together with the header is
        // written in the same call.
        m_step = Step::Content;
    }
    // The socket hands over the piece it holds without a copy when it is asked for all of it,
    // and the file is unbuffered: each byte is copied once, from the socket's buffer to the file.
    while (m_remaining > 0 && m_socket->bytesAvailable() > 0) {
        // Bytes past the announced length stay unread: with 100 remaining and 300 available, 100
        // are read, remaining reaches 0 and the map completes.
        const QByteArray piece = m_socket->read(std::min(m_remaining, m_socket->bytesAvailable()));
        if (piece.isEmpty()) {
            break;
        }
        if (m_file->write(piece) != piece.size()) {
            fail();
            return;
        }
        m_remaining -= piece.size();
        m_windowBytes += piece.size();
    }
    // A length of 0 skips the loop and completes at once, committing an empty file.
    if (m_remaining == 0) {
        complete();
    }
}

void MapCheck::checkRate() {
    // Each period is judged only on the bytes received since the previous check, because both the
    // window and the count start over here.
    const qint64 elapsed = m_window.restart();
    const qint64 bytes = std::exchange(m_windowBytes, 0);
    if ((m_step == Step::Length || m_step == Step::Content) &&
        isBelowTransferFloor(bytes, elapsed)) {
        fail();
    }
}

void MapCheck::connectionLost() {
    switch (m_step) {
        case Step::Connecting:
            connectFailed();
            break;
        case Step::Length:
        case Step::Content:
            receive();  // what arrived before the close still counts
            // receive() may have completed the map and returned to Idle; only a transfer still in
            // progress counts as failed.
            if (m_step == Step::Length || m_step == Step::Content) {
                fail();
            }
            break;
        case Step::SecondWait:  // shows when the request is sent
        case Step::FirstWait:
        case Step::Idle:
            break;
    }
}

void MapCheck::complete() {
    // The timers are stopped first, so neither can fire fail() while the file is flushed and
    // committed.
    m_timer.stop();
    m_rateCheck.stop();
    if (!m_file->flush()) {
        fail();
        return;
    }
    m_log.append(QStringLiteral("Received content of file, actual file length is ") +
                 QString::number(m_file->size()) + QStringLiteral(" bytes"));
    // commit() gives the temporary file the map's name; if it fails, fail() discards the temporary
    // file.
    if (!m_file->commit()) {
        fail();
        return;
    }
    m_file.reset();
    m_log.append(QString());
    m_log.append(QStringLiteral("Usermap transfer success: ") + m_localPath);
    // Once the map is saved, the connection closes in order rather than being aborted.
    closeConnection(false);
    finish();
}

void MapCheck::fail() {
    m_timer.stop();
    m_rateCheck.stop();
    m_log.append(QString());
    closeConnection(true);
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_log.append(QStringLiteral("Error getting UserMap file."));
    finish();
}

void MapCheck::closeConnection(bool abort) {
    if (!m_socket) {
        return;
    }
    QTcpSocket* socket = m_socket;
    // m_socket is cleared and the socket's signals to this object are cut before abort(), so the
    // signals that abort() raises cannot re-enter connectionLost().
    m_socket = nullptr;
    socket->disconnect(this);
    if (abort) {
        socket->abort();
    } else {
        socket->disconnectFromHost();
    }
    // This may run inside one of the socket's own signals.
    socket->deleteLater();
}

void MapCheck::finish() {
    m_timer.stop();
    m_rateCheck.stop();
    // The step is Idle before finished() is emitted, so a receiver can start a new check from its
    // slot.
    m_step = Step::Idle;
    m_kind = nullptr;
    Q_EMIT finished();
}

}  // namespace quorvane
