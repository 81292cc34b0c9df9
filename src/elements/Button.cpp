/*
 * Each setter stores its value through changeValue and emits changed() only when the value really
 * differed, so the view redraws only on real changes.
 */
#include "elements/Button.h"

#include "elements/Change.h"

namespace quorvane {

void Button::setCaption(const QString& caption) {
    if (changeValue(m_caption, caption)) {
        Q_EMIT changed();
    }
}

void Button::setEnabled(bool enabled) {
    if (changeValue(m_enabled, enabled)) {
        Q_EMIT changed();
    }
}

void Button::setShown(bool shown) {
    if (changeValue(m_shown, shown)) {
        Q_EMIT changed();
    }
}

}  // namespace quorvane
