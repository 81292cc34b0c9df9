/*
 * Keeps a check box's tick and flags; setters signal only on a real change, and userToggle() adds
 * toggled() for user clicks.
 */
#include "elements/TickBox.h"

#include "elements/Change.h"

namespace quorvane {

void TickBox::setTicked(bool ticked) {
    if (changeValue(m_ticked, ticked)) {
        Q_EMIT changed();
        Q_EMIT tickChanged(ticked);
    }
}

void TickBox::setEnabled(bool enabled) {
    if (changeValue(m_enabled, enabled)) {
        Q_EMIT changed();
    }
}

void TickBox::setShown(bool shown) {
    if (changeValue(m_shown, shown)) {
        Q_EMIT changed();
    }
}

void TickBox::userToggle(bool ticked) {
    // A click matching the current tick emits nothing, not even toggled().
    if (ticked == m_ticked) {
        return;
    }
    setTicked(ticked);
    Q_EMIT toggled(ticked);
}

}  // namespace quorvane
