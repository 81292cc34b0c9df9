#include "views/CutTextTipDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace quorvane {

bool CutTextTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QRect textArea = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    if (!item.text.isEmpty() && item.fontMetrics.horizontalAdvance(item.text) > textArea.width()) {
        // Gone once the pointer leaves the cell.
        QToolTip::showText(event->globalPos(), item.text, view->viewport(),
                           view->visualRect(index));
    } else {
        QToolTip::hideText();
    }
    return true;
}

}  // namespace quorvane
