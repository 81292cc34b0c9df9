// The row lists the windows share: whole rows selected one at a time, no editing, no row
// numbers or grid, rows of 20 pixels with 16-pixel icons.
#pragma once

class QTableView;
class QWidget;

namespace quorvane {

QTableView* makeRowList(QWidget* parent);

// The list's last column takes the width the others leave, down to minimumWidth, so a window
// at its designed width shows every column without a horizontal scroll bar; the column keeps
// following as the window or the other columns change.
void fillWithLastColumn(QTableView* view, int minimumWidth);

}  // namespace quorvane
