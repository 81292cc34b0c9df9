// The lobby's look: black lists and fields with lime-green text over a stretched background;
// and the program's icon.
#pragma once

#include <QIcon>
#include <QString>

namespace quorvane::style {

QString mainWindowSheet();
// The program's icon, for its windows and dialogs (drawn by resources/draw-icon).
QIcon programIcon();

}  // namespace quorvane::style
