#include "views/SettingsWindowFlags.h"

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
    if (window->windowHandle() != nullptr && owner->windowHandle() != nullptr) {
        window->windowHandle()->setTransientParent(owner->windowHandle());
    }
}

}  // namespace quorvane
