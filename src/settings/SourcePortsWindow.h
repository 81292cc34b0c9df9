// The "Source Ports" window: which source ports are installed, where, and the user-map folders.
#pragma once

#include "elements/WindowLogic.h"

namespace quorvane {

class SourcePortsWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Source Ports";

    explicit SourcePortsWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(594, 461), parent) {}
};

}  // namespace quorvane
