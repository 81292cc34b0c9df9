// A window's log of text lines: status lines, chat lines, errors. Lines are text, never markup,
// whatever a peer put into them. Peers decide how much is said, so the log keeps only the latest
// lines: past kMaxLines lines or kMaxCharacters characters the oldest go, a quarter at a time, so
// a flood never grows the program.
//
// Views are told in batches: the lines of one turn of the event loop together, and under a flood
// at most one batch a frame, so a view redraws once for many lines and never falls behind.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <chrono>

namespace quorvane {

class MessageLog : public QObject {
    Q_OBJECT
  public:
    static constexpr qsizetype kMaxLines = 3000;
    // About sixty of the longest lines a peer may send; thousands of ordinary ones.
    static constexpr qsizetype kMaxCharacters = 1'000'000;
    // Lines that come within this long of the last batch wait for the next one; a line after a
    // quiet spell goes out at the end of its own turn.
    static constexpr std::chrono::milliseconds kFrame{20};

    explicit MessageLog(QStringList lines = {}, QObject* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    // When each of lines() came, for a view that shows the time.
    const QList<QTime>& times() const { return m_times; }
    QString lastLine() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

    void append(const QString& line);
    // A new showing of a window starts with a fresh log.
    void reset(const QStringList& lines = {});
    // Hands what is waiting for the next batch to the views now.
    void flush();

  Q_SIGNALS:
    // Each line as it is appended, for logic that follows a log.
    void appended(const QString& line);
    // For views, since the last batch: the oldest `dropped` of the lines they show went, and
    // `added` came after the rest. Lines that came and went between two batches are in neither.
    void batched(qsizetype dropped, const QStringList& added);
    // The lines were replaced: a view shows lines() anew.
    void wasReset();

  private:
    // Drops the oldest lines once a limit is passed.
    void trim();
    void scheduleBatch();

    QStringList m_lines;
    QList<QTime> m_times;
    qsizetype m_characters = 0;
    // What the views have not been told yet: lines they show that went, and the newest lines
    // of m_lines that they do not show.
    qsizetype m_droppedShown = 0;
    qsizetype m_unshown = 0;
    QTimer m_batchTimer;
    QElapsedTimer m_sinceBatch;
};

}  // namespace quorvane
