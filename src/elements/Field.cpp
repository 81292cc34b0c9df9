#include "elements/Field.h"

namespace quorvane {

void Field::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        Q_EMIT changed();
    }
}

void Field::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Q_EMIT changed();
    }
}

void Field::setReadOnly(bool readOnly) {
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        Q_EMIT changed();
    }
}

void Field::setShown(bool shown) {
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT changed();
    }
}

void Field::userEdit(const QString& text) {
    if (text == m_text) {
        return;
    }
    setText(text);
    Q_EMIT edited(text);
}

}  // namespace quorvane
