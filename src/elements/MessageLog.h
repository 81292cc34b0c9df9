// A window's log of text lines: status lines, chat lines, errors. Lines are text, never markup,
// whatever a peer put into them. Peers decide how much is said, so the log keeps only the latest
// lines: past kMaxLines lines or kMaxCharacters characters the oldest go, a quarter at a time, so
// the view redraws the whole log rarely and a flood never grows the program.
#pragma once

#include <QObject>
#include <QStringList>

namespace quorvane {

class MessageLog : public QObject {
    Q_OBJECT
  public:
    static constexpr qsizetype kMaxLines = 3000;
    // About sixty of the longest lines a peer may send; thousands of ordinary ones.
    static constexpr qsizetype kMaxCharacters = 1'000'000;

    explicit MessageLog(QStringList lines = {}, QObject* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    QString lastLine() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

    void append(const QString& line);
    // A new showing of a window starts with a fresh log.
    void reset(const QStringList& lines = {});

  Q_SIGNALS:
    void appended(const QString& line);
    // The lines were replaced (a reset, or the oldest dropped): the view shows lines() anew.
    void wasReset();

  private:
    // Drops the oldest lines once a limit is passed; true when it dropped any.
    bool trim();

    QStringList m_lines;
    qsizetype m_characters = 0;
};

}  // namespace quorvane
