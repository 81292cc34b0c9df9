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
    const bool cut =
        !item.text.isEmpty() && item.fontMetrics.horizontalAdvance(item.text) > textArea.width();
    // A row's own tooltip says something about the whole row; the cut text comes first.
    const QString note = index.data(Qt::ToolTipRole).toString();
    if (cut || !note.isEmpty()) {
        const QString tip = cut && !note.isEmpty() ? item.text + QStringLiteral("\n") + note
                                                   : (cut ? item.text : note);
        // Gone once the pointer leaves the cell.
        QToolTip::showText(event->globalPos(), tip, view->viewport(), view->visualRect(index));
    } else {
        QToolTip::hideText();
    }
    return true;
}

}  // namespace quorvane
