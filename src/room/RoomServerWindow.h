// The host's room window: the room server, its members, chat and the launch.
#pragma once

#include "elements/WindowLogic.h"

namespace quorvane {

class RoomServerWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "hDuke Room Server";

    explicit RoomServerWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(900, 600), parent) {}
};

}  // namespace quorvane
