// The create-room window: the choices of a room about to be hosted.
#pragma once

#include "elements/WindowLogic.h"

namespace quorvane {

class CreateRoomWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Create a hDuke room.";

    explicit CreateRoomWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(520, 460), parent) {}
};

}  // namespace quorvane
