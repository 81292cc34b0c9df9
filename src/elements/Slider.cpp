/*
 * Keeps a slider's range, position and flags; setters signal only on a real change, and userMove()
 * takes the same path as setPosition().
 */
#include "elements/Slider.h"

#include "elements/Change.h"

#include <algorithm>

namespace quorvane {

// A maximum below the minimum becomes the minimum: Slider(10, 5, 0) has range 10..10 and position
// 10.
Slider::Slider(int minimum, int maximum, int position, QObject* parent)
    : QObject(parent),
      m_minimum(minimum),
      m_maximum(std::max(minimum, maximum)),
      m_position(std::clamp(position, m_minimum, m_maximum)) {}

void Slider::setPosition(int position) {
    if (changeValue(m_position, std::clamp(position, m_minimum, m_maximum))) {
        Q_EMIT changed();
        Q_EMIT moved(m_position);
    }
}

void Slider::setEnabled(bool enabled) {
    if (changeValue(m_enabled, enabled)) {
        Q_EMIT changed();
    }
}

void Slider::setShown(bool shown) {
    if (changeValue(m_shown, shown)) {
        Q_EMIT changed();
    }
}

void Slider::userMove(int position) {
    setPosition(position);
}

}  // namespace quorvane
