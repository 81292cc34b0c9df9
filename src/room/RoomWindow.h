// A member's room window: the connection to the host, the members, chat and readiness.
#pragma once

#include "elements/WindowLogic.h"

namespace quorvane {

class RoomWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Room";

    explicit RoomWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(900, 600), parent) {}
};

}  // namespace quorvane
