// Fetches one user map from the map repository website into the user-map folder, with progress.
// The bytes go to a temporary file beside the target that becomes the map only when the whole
// file has arrived; an error status, an oversized file or a stalled transfer leaves nothing.
#pragma once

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

    explicit MapDownload(QObject* parent = nullptr);
    ~MapDownload() override;

    bool isRunning() const { return m_running; }

    // Starts fetching url into target; ends with finished().
    void start(const QUrl& url, const QString& target);

  Q_SIGNALS:
    void progress(qint64 received, qint64 total);  // total: -1 when the server does not say
    void finished(bool ok);

  private:
    void receive();
    void complete();
    void fail();
    void end(bool ok);
    bool statusIsSuccess() const;

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QTimer m_stall;
    qint64 m_received = 0;
    bool m_running = false;
};

}  // namespace quorvane
