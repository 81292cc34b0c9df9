/*
 * Ties a settings window to its owner at the native-window level, and gives it an Esc shortcut
 * that closes it.
 */
#include "views/SettingsWindowFlags.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

namespace quorvane {

void keepAbove(QWidget* window, QWidget* owner) {
    if (owner == nullptr) {
        return;
    }
    // winId() makes the native windows, whose relation the desktop sees.
    window->winId();
    owner->winId();
    // Without either handle the window is left without an owner.
    if (window->windowHandle() != nullptr && owner->windowHandle() != nullptr) {
        window->windowHandle()->setTransientParent(owner->windowHandle());
    }
}

void closeOnEscape(QWidget* window) {
    // The shortcut is the window's child, so it lives and dies with the window.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated,
                     window, &QWidget::close);
}

}  // namespace quorvane
