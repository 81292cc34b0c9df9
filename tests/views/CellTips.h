// What a list shows when the pointer rests on one of its cells: the tooltip text, or empty.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>

namespace quorvane::testing {

inline QString tipAt(QTableView* view, int row, int column) {
    // Tips show at once, without an animation to wait for.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace quorvane::testing
