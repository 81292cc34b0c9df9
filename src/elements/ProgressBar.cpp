/*
 * Holds a value out of a maximum; changed() fires only when either number actually differs.
 */
#include "elements/ProgressBar.h"

namespace quorvane {

void ProgressBar::setProgress(qint64 value, qint64 maximum) {
    if (value == m_value && maximum == m_maximum) {
        return;
    }
    m_value = value;
    m_maximum = maximum;
    Q_EMIT changed();
}

}  // namespace quorvane
