/*
 * Hands an empty top-level widget to the window binding, which ties it to its logic.
 */
#include "views/ShellWindowView.h"

#include "views/WindowBinding.h"

namespace quorvane {

ShellWindowView::ShellWindowView(WindowLogic& logic) : QWidget(nullptr) {
    WindowBinding::bind(this, logic);
}

}  // namespace quorvane
