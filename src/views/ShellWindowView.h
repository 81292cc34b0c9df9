// A plain top-level window bound to its logic, for windows whose own contents are laid out by
// a view of their own.
#pragma once

#include <QWidget>

namespace quorvane {

class WindowLogic;

class ShellWindowView : public QWidget {
    Q_OBJECT
  public:
    explicit ShellWindowView(WindowLogic& logic);
};

}  // namespace quorvane
