// "Choose a Usermaps location": a folder tree for picking a user-map folder.
#pragma once

#include "elements/WindowLogic.h"

namespace quorvane {

class UsermapsChooserWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Choose a Usermaps location";

    explicit UsermapsChooserWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(600, 459), parent) {}
};

}  // namespace quorvane
