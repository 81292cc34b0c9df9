#include "elements/MessageLog.h"

#include <algorithm>

namespace quorvane {

namespace {

qsizetype characterCount(const QStringList& lines) {
    qsizetype count = 0;
    for (const QString& line : lines) {
        count += line.size();
    }
    return count;
}

}  // namespace

MessageLog::MessageLog(QStringList lines, QObject* parent)
    : QObject(parent),
      m_lines(std::move(lines)),
      m_times(m_lines.size(), QTime::currentTime()),
      m_characters(characterCount(m_lines)) {
    trim();
    m_droppedShown = 0;
    m_unshown = 0;
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &MessageLog::flush);
}

void MessageLog::append(const QString& line) {
    m_lines.append(line);
    m_times.append(QTime::currentTime());
    m_characters += line.size();
    ++m_unshown;
    trim();
    Q_EMIT appended(line);
    scheduleBatch();
}

void MessageLog::reset(const QStringList& lines) {
    m_lines = lines;
    m_times = QList<QTime>(m_lines.size(), QTime::currentTime());
    m_characters = characterCount(m_lines);
    trim();
    m_batchTimer.stop();
    m_droppedShown = 0;
    m_unshown = 0;
    Q_EMIT wasReset();
}

void MessageLog::flush() {
    m_batchTimer.stop();
    m_sinceBatch.start();
    if (m_droppedShown == 0 && m_unshown == 0) {
        return;
    }
    const qsizetype dropped = m_droppedShown;
    const QStringList added = m_lines.mid(m_lines.size() - m_unshown);
    m_droppedShown = 0;
    m_unshown = 0;
    Q_EMIT batched(dropped, added);
}

void MessageLog::scheduleBatch() {
    if (m_batchTimer.isActive()) {
        return;
    }
    // Right after a batch the next waits out the frame, so a flood costs a view one redraw a
    // frame however many lines it brings.
    const auto sinceBatch =
        std::chrono::milliseconds(m_sinceBatch.isValid() ? m_sinceBatch.elapsed() : kFrame.count());
    m_batchTimer.start(std::max(std::chrono::milliseconds(0), kFrame - sinceBatch));
}

void MessageLog::trim() {
    if (m_lines.size() <= kMaxLines && m_characters <= kMaxCharacters) {
        return;
    }
    // Down to three quarters of each limit, keeping at least the newest line.
    const qsizetype keepLines = kMaxLines * 3 / 4;
    const qsizetype keepCharacters = kMaxCharacters * 3 / 4;
    qsizetype drop = 0;
    while (m_lines.size() - drop > 1 &&
           (m_lines.size() - drop > keepLines || m_characters > keepCharacters)) {
        m_characters -= m_lines[drop].size();
        ++drop;
    }
    m_lines.remove(0, drop);
    m_times.remove(0, drop);
    // The oldest lines are the ones the views show; past those, lines they never saw.
    const qsizetype shown = m_lines.size() + drop - m_unshown;
    const qsizetype droppedShown = std::min(drop, shown);
    m_droppedShown += droppedShown;
    m_unshown -= drop - droppedShown;
}

}  // namespace quorvane
