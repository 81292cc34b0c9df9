#include "lobby/MapDownload.h"

#include "core/Timing.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace quorvane {

namespace {

QString seconds(timing::Milliseconds delay) {
    return QString::number(delay.count() / 1000);
}

}  // namespace

MapDownload::MapDownload(QObject* parent) : QObject(parent) {
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no data arrived for %1 seconds").arg(seconds(timing::kTransferStall)));
    });
    m_rateCheck.setTimerType(Qt::PreciseTimer);
    connect(&m_rateCheck, &QTimer::timeout, this, &MapDownload::checkRate);
}

MapDownload::~MapDownload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();  // which stops the transfer; see end()
    }
}

void MapDownload::start(const QUrl& url, const QString& target) {
    if (m_running) {
        return;
    }
    m_running = true;
    ++m_attempt;
    m_received = 0;
    m_windowBytes = 0;
    // A folder that is not there is not made: a map is only ever written into an existing one.
    const QString folder = QFileInfo(target).absolutePath();
    QString refused;
    if (!QFileInfo(folder).isDir()) {
        refused = QStringLiteral("the folder ") + QDir::toNativeSeparators(folder) +
                  QStringLiteral(" does not exist");
    } else {
        m_file = std::make_unique<QSaveFile>(target);
        if (!m_file->open(QIODevice::WriteOnly)) {
            refused = QStringLiteral("cannot write ") + QDir::toNativeSeparators(target) +
                      QStringLiteral(": ") + m_file->errorString();
        }
    }
    if (!refused.isEmpty()) {
        // Reported from the event loop, like every other ending.
        QMetaObject::invokeMethod(
            this,
            [this, attempt = m_attempt, refused] {
                if (attempt == m_attempt) {
                    fail(refused);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // Whatever the website answers from this address is the map, or nothing: a redirect is
    // never followed, so another host cannot slip its own file in.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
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
    m_window.start();
    m_rateCheck.start(timing::scaled(timing::kTransferStall));
}

void MapDownload::cancel() {
    if (m_running) {
        end(false, QString(), false);
    }
}

QString MapDownload::statusFailure() const {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return m_reply->error() != QNetworkReply::NoError ? m_reply->errorString()
                                                          : QStringLiteral("no HTTP answer");
    }
    const int code = status.toInt();
    if (code >= 200 && code < 300) {
        return QString();
    }
    QString text = QStringLiteral("HTTP status %1").arg(code);
    const QString phrase =
        m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    if (!phrase.isEmpty()) {
        text += u' ' + phrase;
    }
    const QByteArray location = m_reply->rawHeader("Location");
    if (code >= 300 && code < 400 && !location.isEmpty()) {
        text += QStringLiteral(", a redirect to ") + QString::fromLatin1(location) +
                QStringLiteral(" that is not followed");
    }
    return text;
}

void MapDownload::receive() {
    if (!m_reply || !m_file) {
        return;
    }
    // An error page or a redirect is not a map, whatever its body.
    if (const QString status = statusFailure(); !status.isEmpty()) {
        fail(status);
        return;
    }
    const QString tooLarge =
        QStringLiteral("the file is larger than %1 MiB").arg(kMaxBytes / (1024 * 1024));
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxBytes) {
        fail(tooLarge);
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    m_received += bytes.size();
    m_windowBytes += bytes.size();
    if (m_received > kMaxBytes) {
        fail(tooLarge);
    } else if (m_file->write(bytes) != bytes.size()) {
        fail(QStringLiteral("cannot write ") + QDir::toNativeSeparators(m_file->fileName()) +
             QStringLiteral(": ") + m_file->errorString());
    }
}

void MapDownload::complete() {
    if (!m_reply || !m_file) {
        return;
    }
    if (const QString status = statusFailure(); !status.isEmpty()) {
        fail(status);
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const auto cutShort = [&](qint64 received) {
        return QStringLiteral("the transfer ended after %1 of %2 bytes")
            .arg(received)
            .arg(length.toLongLong());
    };
    if (m_reply->error() != QNetworkReply::NoError) {
        const qint64 received = m_received + m_reply->bytesAvailable();
        // "Connection closed" says less than how much of the file came.
        const bool cut = m_reply->error() == QNetworkReply::RemoteHostClosedError &&
                         length.isValid() && received < length.toLongLong();
        fail(cut ? cutShort(received) : m_reply->errorString());
        return;
    }
    receive();
    if (!m_running) {
        return;
    }
    if (length.isValid() && length.toLongLong() != m_received) {
        fail(cutShort(m_received));
        return;
    }
    if (!m_file->commit()) {
        fail(QStringLiteral("cannot write ") + QDir::toNativeSeparators(m_file->fileName()) +
             QStringLiteral(": ") + m_file->errorString());
        return;
    }
    end(true, QString(), true);
}

void MapDownload::checkRate() {
    const qint64 elapsed = m_window.restart();
    const qint64 bytes = std::exchange(m_windowBytes, 0);
    // A tick that comes late means this program was held up, not that the website was slow.
    if (elapsed > timing::scaled(timing::kTransferStall) * 3 / 2) {
        return;
    }
    if (bytes * 1000 < kMinBytesPerSecond * elapsed) {
        fail(QStringLiteral("the website sent less than %1 KiB/s for %2 seconds")
                 .arg(kMinBytesPerSecond / 1024)
                 .arg(seconds(timing::kTransferStall)));
    }
}

void MapDownload::fail(const QString& reason) {
    if (!m_running) {
        return;
    }
    end(false, reason, true);
}

void MapDownload::end(bool ok, const QString& reason, bool announce) {
    m_stall.stop();
    m_rateCheck.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        // Deleting the reply stops its transfer. It is never aborted: an HTTP error the
        // network thread has already sent on its way would then be reported as a second error
        // of an aborted reply. Deleted later, as this may run inside one of its own signals.
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Dropping an uncommitted save file removes its temporary file.
    if (m_file && !ok) {
        m_file->cancelWriting();
    }
    m_file.reset();
    m_running = false;
    if (announce) {
        Q_EMIT finished(ok, reason);
    }
}

}  // namespace quorvane
