/*
 * Reports the application's active state to the notification rules, now and on each change, and
 * turns every told signal into a taskbar alert on each visible top-level window.
 */
#include "views/NotificationAlerts.h"

#include "shell/Notifications.h"

#include <QApplication>
#include <QWidget>

namespace quorvane {

void bindNotificationAlerts(Notifications& notifications) {
    auto report = [&notifications](Qt::ApplicationState state) {
        notifications.setProgramActive(state == Qt::ApplicationActive);
    };
    // The signal fires only on changes, so the state at binding time is sent here first.
    report(QGuiApplication::applicationState());
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &notifications, report);
    QObject::connect(&notifications, &Notifications::told, qApp, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isWindow()) {
                QApplication::alert(window);
            }
        }
    });
}

}  // namespace quorvane
