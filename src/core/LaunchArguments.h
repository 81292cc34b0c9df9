// The program's own arguments as the lobby reads them. The desktop entry starts the program with
// "-url %u" so that "quorvex" links reach it; started from the menu, %u expands to nothing and
// a lone "-url" is left, which must not read as a link that fails to join.
#pragma once

#include <QStringList>

namespace quorvane {

// arguments without the program's name; a lone "-url" with no link is dropped.
QStringList launchArguments(const QStringList& arguments);

}  // namespace quorvane
