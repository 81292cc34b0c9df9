// A window's log of text lines: status lines, chat lines, errors. Lines are text, never markup,
// whatever a peer put into them.
#pragma once

#include <QObject>
#include <QStringList>

namespace quorvane {

class MessageLog : public QObject {
    Q_OBJECT
  public:
    explicit MessageLog(QStringList lines = {}, QObject* parent = nullptr)
        : QObject(parent), m_lines(std::move(lines)) {}

    const QStringList& lines() const { return m_lines; }
    QString lastLine() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

    void append(const QString& line);
    // A new showing of a window starts with a fresh log.
    void reset(const QStringList& lines = {});

  Q_SIGNALS:
    void appended(const QString& line);
    void wasReset();

  private:
    QStringList m_lines;
};

}  // namespace quorvane
