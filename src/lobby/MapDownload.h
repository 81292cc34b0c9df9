// Fetches one user map from the map repository website into the user-map folder, with progress.
// The bytes go to a temporary file beside the target that becomes the map only when the whole
// file has arrived; an error status, a redirect, an oversized file, a stalled or crawling
// transfer leaves nothing, and nothing is ever written outside a folder that already exists.
#pragma once

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkReply;

namespace quorvane {

class MapDownload : public QObject {
    Q_OBJECT
  public:
    // No map is anywhere near this size; a bigger answer is not a map.
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
    // A server that drips a byte now and then never trips the stall limit, yet holds every later
    // join hostage; below this average over each stall-limit period the transfer fails.
    static constexpr qint64 kMinBytesPerSecond = 4 * 1024;

    explicit MapDownload(QObject* parent = nullptr);
    ~MapDownload() override;

    bool isRunning() const { return m_running; }

    // Starts fetching url into target; ends with finished().
    void start(const QUrl& url, const QString& target);
    // Drops a running download and its partial file without a finished() signal.
    void cancel();

  Q_SIGNALS:
    void progress(qint64 received, qint64 total);  // total: -1 when the server does not say
    // reason says why a download failed, in words a player can act on; empty on success.
    void finished(bool ok, const QString& reason);

  private:
    void receive();
    void complete();
    void checkRate();
    void fail(const QString& reason);
    void end(bool ok, const QString& reason, bool announce);
    QString statusFailure() const;

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QTimer m_stall;
    QTimer m_rateCheck;
    QElapsedTimer m_window;
    qint64 m_windowBytes = 0;
    qint64 m_received = 0;
    quint64 m_attempt = 0;  // tells a late report of an earlier download from the current one
    bool m_running = false;
};

}  // namespace quorvane
