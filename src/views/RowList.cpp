#include "views/RowList.h"

#include <QHeaderView>
#include <QTableView>

namespace quorvane {

QTableView* makeRowList(QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->setShowGrid(false);
    view->setIconSize(QSize(16, 16));
    return view;
}

}  // namespace quorvane
