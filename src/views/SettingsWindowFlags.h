// How the settings windows sit on the desktop: fixed size with a close box only, kept above the
// other windows while shown, and closed by Esc like a dialog. They are not the main window's
// children, so the lobby's black look stays with the lobby; the desktop is told instead that
// they belong to it, which X11 honours only for dialog-type windows.
#pragma once

#include <Qt>

class QWidget;

namespace quorvane {

constexpr Qt::WindowFlags kSettingsWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;

// Makes window a transient of owner (null: none), which keeps it above owner.
void keepAbove(QWidget* window, QWidget* owner);
// Esc closes window as its close box does.
void closeOnEscape(QWidget* window);

}  // namespace quorvane
