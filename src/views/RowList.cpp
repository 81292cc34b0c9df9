/*
 * Builds the read-only row lists the windows share, and lets a list's last column take whatever
 * viewport width the other columns leave. makeRowList only sets up the view. fillWithLastColumn
 * turns off the header's own stretching and attaches a filler object owned by the view, which
 * refits the last column on each viewport resize and each resize of another column.
 */
#include "views/RowList.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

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

namespace {

// Parented to the view, so it is deleted with the view and needs no other owner.
class LastColumnFiller : public QObject {
  public:
    LastColumnFiller(QTableView* view, int minimumWidth)
        : QObject(view), m_view(view), m_minimumWidth(minimumWidth) {
        view->viewport()->installEventFilter(this);
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
                         [this](int column) {
                             // The filler's own resize of the last column also emits
                             // sectionResized; skipping that column keeps fill from calling itself
                             // again.
                             if (column != lastColumn()) {
                                 fill();
                             }
                         });
        // Fitted once at once, so the column is right before the first resize arrives.
        fill();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            fill();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // The rightmost visual section, which may be any logical column once columns are moved; -1
    // when the header has no sections.
    int lastColumn() const {
        const QHeaderView* header = m_view->horizontalHeader();
        return header->logicalIndex(header->count() - 1);
    }

    void fill() {
        QHeaderView* header = m_view->horizontalHeader();
        const int last = lastColumn();
        if (last < 0) {
            return;
        }
        int others = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (column != last && !header->isSectionHidden(column)) {
                others += header->sectionSize(column);
            }
        }
        // For example, viewport 500, other columns 380, minimum 100 gives 120; with others at 450
        // the column stays at 100 and a scroll bar appears.
        header->resizeSection(last, std::max(m_minimumWidth, m_view->viewport()->width() - others));
    }

    QTableView* m_view;
    int m_minimumWidth;
};

}  // namespace

void fillWithLastColumn(QTableView* view, int minimumWidth) {
    // Stretching is turned off so it does not compete with the filler for the same section.
    view->horizontalHeader()->setStretchLastSection(false);
    new LastColumnFiller(view, minimumWidth);
}

}  // namespace quorvane
