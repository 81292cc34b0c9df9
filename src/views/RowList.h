// The row lists the windows share: whole rows selected one at a time, no editing, no row
// numbers or grid, rows of 20 pixels with 16-pixel icons.
#pragma once

class QTableView;
class QWidget;

namespace quorvane {

QTableView* makeRowList(QWidget* parent);

}  // namespace quorvane
