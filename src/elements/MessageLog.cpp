#include "elements/MessageLog.h"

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
    : QObject(parent), m_lines(std::move(lines)), m_characters(characterCount(m_lines)) {
    trim();
}

void MessageLog::append(const QString& line) {
    m_lines.append(line);
    m_characters += line.size();
    if (trim()) {
        Q_EMIT wasReset();
    } else {
        Q_EMIT appended(line);
    }
}

void MessageLog::reset(const QStringList& lines) {
    m_lines = lines;
    m_characters = characterCount(m_lines);
    trim();
    Q_EMIT wasReset();
}

bool MessageLog::trim() {
    if (m_lines.size() <= kMaxLines && m_characters <= kMaxCharacters) {
        return false;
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
    return true;
}

}  // namespace quorvane
