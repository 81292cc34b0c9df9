// How a list shows cells: whether its columns fit without scrolling, and what it shows when the
// pointer rests on a cell.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quorvane::testing {

// The list needs no sideways scrolling: its last column, `lastColumn`, ends inside the viewport.
inline void expectColumnsFit(QTableView* view, int lastColumn) {
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view->horizontalHeader()->sectionViewportPosition(lastColumn) +
                  view->columnWidth(lastColumn),
              view->viewport()->width());
}

// The tooltip text at a cell, or empty.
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
