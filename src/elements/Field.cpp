/*
 * Setters store through changeValue and emit changed() only on a real difference; userEdit adds
 * edited() so the logic can react to the user's typing alone.
 */
#include "elements/Field.h"

#include "elements/Change.h"

namespace quorvane {

void Field::setText(const QString& text) {
    if (changeValue(m_text, text)) {
        Q_EMIT changed();
    }
}

void Field::setEnabled(bool enabled) {
    if (changeValue(m_enabled, enabled)) {
        Q_EMIT changed();
    }
}

void Field::setReadOnly(bool readOnly) {
    if (changeValue(m_readOnly, readOnly)) {
        Q_EMIT changed();
    }
}

void Field::setShown(bool shown) {
    if (changeValue(m_shown, shown)) {
        Q_EMIT changed();
    }
}

void Field::userEdit(const QString& text) {
    // Text the user left as it was emits neither signal.
    if (text == m_text) {
        return;
    }
    setText(text);
    Q_EMIT edited(text);
}

}  // namespace quorvane
