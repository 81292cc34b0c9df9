/*
 * Tracks a window's title, shown state, sizes and showing number, turning requests and view
 * reports into signals and virtual hooks; close() and a user close both end in finishClose().
 */
#include "elements/WindowLogic.h"

namespace quorvane {

WindowLogic::WindowLogic(QString title, QSize designedSize, QObject* parent)
    : QObject(parent),
      m_title(std::move(title)),
      m_designedSize(designedSize),
      m_currentSize(designedSize) {}

void WindowLogic::setTitle(const QString& title) {
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
}

void WindowLogic::show() {
    Q_EMIT aboutToShow();
    // An already shown window is only raised; the hooks and the showing count stay untouched.
    if (m_shown) {
        Q_EMIT showRequested();  // brings it to the front
        return;
    }
    m_shown = true;
    ++m_showing;
    Q_EMIT showRequested();
    Q_EMIT visibilityChanged(true);
    // onFirstShown() runs once per object, before onShown().
    if (!m_everShown) {
        m_everShown = true;
        onFirstShown();
    }
    onShown();
}

void WindowLogic::close() {
    if (m_shown) {
        Q_EMIT hideRequested();
        finishClose();
    }
}

void WindowLogic::requestResize(QSize size) {
    m_currentSize = size;
    Q_EMIT resizeRequested(size);
}

void WindowLogic::setMinimumSize(QSize size) {
    m_minimumSize = size;
    Q_EMIT minimumSizeRequested(size);
}

void WindowLogic::reportActivated() {
    if (m_shown) {
        onActivated();
    }
}

void WindowLogic::reportFocusLost() {
    if (m_shown) {
        onFocusLost();
    }
}

bool WindowLogic::reportCloseRequested() {
    if (!m_shown) {
        return true;
    }
    // A hook returning false keeps the window shown and tells the view not to close it.
    if (!onCloseRequested()) {
        return false;
    }
    finishClose();
    return true;
}

void WindowLogic::finishClose() {
    m_shown = false;
    Q_EMIT visibilityChanged(false);
    onClosed();
}

}  // namespace quorvane
