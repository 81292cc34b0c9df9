/*
 * Connects a top-level widget and its WindowLogic in both directions. bind() creates a binding
 * that the widget owns, installs it as the widget's event filter, and copies the logic's title,
 * size and any valid minimum size onto the widget. It then connects each request signal of the
 * logic to a lambda that acts on the widget. The event filter turns the widget's activate,
 * deactivate, resize and close events into report calls on the logic, and it stops a close that
 * the logic refuses.
 */
#include "views/WindowBinding.h"

#include "elements/WindowLogic.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorvane {

// The widget is the QObject parent, so Qt deletes the binding together with the widget and no one
// else has to free it.
WindowBinding::WindowBinding(QWidget* widget, WindowLogic& logic)
    : QObject(widget), m_widget(widget), m_logic(logic) {}

void WindowBinding::bind(QWidget* widget, WindowLogic& logic) {
    auto* binding = new WindowBinding(widget, logic);
    widget->installEventFilter(binding);
    widget->setWindowTitle(logic.title());
    // Every connection here uses the widget as its context object, so it is dropped when the
    // widget is destroyed, even if the logic outlives it.
    QObject::connect(&logic, &WindowLogic::titleChanged, widget, &QWidget::setWindowTitle);
    widget->resize(logic.currentSize());
    // A view made when its window is first shown takes a minimum asked for before it existed.
    if (logic.minimumSize().isValid()) {
        widget->setMinimumSize(logic.minimumSize());
    }

    QObject::connect(&logic, &WindowLogic::showRequested, widget, [widget] {
        if (!widget->isVisible()) {
            // New windows open centred on the screen they appear on.
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                QRect frame = widget->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                widget->move(frame.topLeft());
            }
        }
        widget->show();
        widget->raise();
        widget->activateWindow();
    });
    QObject::connect(&logic, &WindowLogic::hideRequested, widget, [binding, widget] {
        binding->m_hidingOnRequest = true;
        widget->hide();
        binding->m_hidingOnRequest = false;
    });
    QObject::connect(&logic, &WindowLogic::resizeRequested, widget,
                     [widget](QSize size) { widget->resize(size); });
    QObject::connect(&logic, &WindowLogic::minimumSizeRequested, widget,
                     [widget](QSize size) { widget->setMinimumSize(size); });
    QObject::connect(&logic, &WindowLogic::focusRequested, widget, [widget] {
        if (widget->isMinimized()) {
            widget->showNormal();  // brought to the front from the task bar too
        }
        widget->raise();
        widget->activateWindow();
    });
}

// The filter only observes: it returns false so the widget still handles every event itself,
// except a close that the logic refuses.
bool WindowBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget) {
        return false;
    }
    switch (event->type()) {
        case QEvent::WindowActivate:
            m_logic.reportActivated();
            break;
        case QEvent::WindowDeactivate:
            m_logic.reportFocusLost();
            break;
        case QEvent::Resize:
            m_logic.reportResized(m_widget->size());
            break;
        case QEvent::Close:
            // A false answer ignores the close event and consumes it, so the window stays open and
            // the widget never sees the close.
            if (!m_logic.reportCloseRequested()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace quorvane
