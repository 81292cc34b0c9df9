/*
 * Holds the lobby's style sheet as one text and loads the program's icon from the resources. The
 * sheet paints the widget named lobbyBackground with a stretched image, gives lists, fields,
 * headers and progress bars black backgrounds with lime text and dark-green borders, colours the
 * scroll bars, and sets the colour and weight of three labels picked by object name.
 */
#include "views/Style.h"

namespace quorvane::style {

QString mainWindowSheet() {
    return QStringLiteral(R"(
QWidget#lobbyBackground {
    border-image: url(:/images/background.png) 0 0 0 0 stretch stretch;
}
QLineEdit, QPlainTextEdit, QTableView, QHeaderView::section, QProgressBar {
    background-color: black;
    color: lime;
    selection-background-color: #1f5f1f;
    selection-color: white;
}
QLineEdit, QPlainTextEdit, QTableView { border: 1px solid #1f5f1f; }
QTableView { gridline-color: #0f3a0f; }
QScrollBar { background: #031203; }
QScrollBar::handle { background: #1f5f1f; min-height: 16px; min-width: 16px; }
QScrollBar::handle:disabled { background: #031203; }
QHeaderView::section { border: 1px solid #0f3a0f; padding: 2px; }
QLineEdit:disabled { color: #5fbf5f; }
QProgressBar { border: 1px solid #0f3a0f; text-align: center; }
QProgressBar::chunk { background-color: #2faa2f; }
QLabel#nicknameLabel, QLabel#clientsConnectedLabel { color: lime; font-weight: bold; }
QLabel#fileTransfersLabel { color: aqua; font-weight: bold; }
)");
}

// Loaded from the resource path each time it is called.
QIcon programIcon() {
    return QIcon(QStringLiteral(":/images/quorvane.png"));
}

}  // namespace quorvane::style
