// "Join a Room manually": joining a room by a typed address.
#pragma once

#include "elements/WindowLogic.h"

namespace quorvane {

class ManualJoinWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Join a Room manually";

    explicit ManualJoinWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(354, 84), parent) {}
};

}  // namespace quorvane
