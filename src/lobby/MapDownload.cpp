#include "lobby/MapDownload.h"

#include "core/Timing.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvane {

MapDownload::MapDownload(QObject* parent) : QObject(parent) {
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, &MapDownload::fail);
}

MapDownload::~MapDownload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void MapDownload::start(const QUrl& url, const QString& target) {
    if (m_running) {
        return;
    }
    m_running = true;
    m_received = 0;
    m_file = std::make_unique<QSaveFile>(target);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // Reported from the event loop, like every other ending.
        QMetaObject::invokeMethod(this, &MapDownload::fail, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &MapDownload::receive);
    connect(m_reply, &QNetworkReply::finished, this, &MapDownload::complete);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_stall.start(timing::scaled(timing::kTransferStall));
        Q_EMIT progress(received, total);
    });
    m_stall.start(timing::scaled(timing::kTransferStall));
}

bool MapDownload::statusIsSuccess() const {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    return status.isValid() && code >= 200 && code < 300;
}

void MapDownload::receive() {
    if (!m_reply || !m_file) {
        return;
    }
    if (!statusIsSuccess()) {
        // An error page is not a map, whatever its body.
        fail();
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxBytes) {
        fail();
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    m_received += bytes.size();
    if (m_received > kMaxBytes || m_file->write(bytes) != bytes.size()) {
        fail();
    }
}

void MapDownload::complete() {
    if (!m_reply || !m_file) {
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError || !statusIsSuccess()) {
        fail();
        return;
    }
    receive();
    if (!m_running) {
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != m_received) {
        fail();
        return;
    }
    if (!m_file->commit()) {
        fail();
        return;
    }
    end(true);
}

void MapDownload::fail() {
    if (!m_running) {
        return;
    }
    if (m_file) {
        m_file->cancelWriting();
    }
    end(false);
}

void MapDownload::end(bool ok) {
    m_stall.stop();
    if (m_reply) {
        // This may run inside one of the reply's own signals, where aborting it is not allowed.
        QNetworkReply* reply = m_reply;
        reply->disconnect(this);
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                reply->abort();
                reply->deleteLater();
            },
            Qt::QueuedConnection);
        m_reply = nullptr;
    }
    // Dropping an uncommitted save file removes its temporary file.
    m_file.reset();
    m_running = false;
    Q_EMIT finished(ok);
}

}  // namespace quorvane
