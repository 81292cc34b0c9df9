// Tells the notification rules whether one of the program's windows is active, and turns their
// alerts into the taskbar's way of drawing the eye.
#pragma once

namespace quorvane {

class Notifications;

void bindNotificationAlerts(Notifications& notifications);

}  // namespace quorvane
