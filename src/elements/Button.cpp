#include "elements/Button.h"

namespace quorvane {

void Button::setCaption(const QString& caption) {
    if (caption != m_caption) {
        m_caption = caption;
        Q_EMIT changed();
    }
}

void Button::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Q_EMIT changed();
    }
}

void Button::setShown(bool shown) {
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT changed();
    }
}

}  // namespace quorvane
