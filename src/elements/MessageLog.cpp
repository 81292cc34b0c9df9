#include "elements/MessageLog.h"

namespace quorvane {

void MessageLog::append(const QString& line) {
    m_lines.append(line);
    Q_EMIT appended(line);
}

void MessageLog::reset(const QStringList& lines) {
    m_lines = lines;
    Q_EMIT wasReset();
}

}  // namespace quorvane
