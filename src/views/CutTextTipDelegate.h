// Draws a list's cells as usual and, on hover, shows a cell's whole text in a tooltip when its
// column is too narrow for it, and a row's own tooltip (why it is dimmed) over any of its cells.
#pragma once

#include <QStyledItemDelegate>

namespace quorvane {

class CutTextTipDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace quorvane
