#include "views/RoomsListView.h"

#include "elements/Table.h"
#include "lobby/Lobby.h"
#include "lobby/RoomFilter.h"
#include "lobby/RoomsList.h"
#include "views/Binders.h"
#include "views/CutTextTipDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <iterator>

namespace quorvane {

namespace {

// Each shown column's designed width, and the narrowest it is squeezed to when the list is
// narrower than the designed widths add up to (never narrower than its header's caption). The
// room name gives way first.
struct ColumnWidth {
    int column;
    int designed;
    int narrowest;
};
constexpr ColumnWidth kColumnWidths[] = {
    {kPrivateColumn, 54, 24},     {kRoomNameColumn, 400, 120}, {kGameColumn, 150, 48},
    {kSourcePortColumn, 150, 72}, {kPlayersColumn, 60, 40},    {kMapColumn, 150, 40},
    {kGameTypeColumn, 150, 48},   {kSkillColumn, 100, 40},     {kInGameColumn, 100, 48},
};
constexpr int kNotUsedWidth = 1;
// Room in a header section besides its caption: the style's padding and borders.
constexpr int kHeaderPadding = 12;
static_assert(std::size(kColumnWidths) == kIdColumn, "one entry per shown column, in order");

QIcon padlockIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shackle, then the body over its ends.
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 2));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 5);
    shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
    shackle.lineTo(11.5, 8);
    painter.drawPath(shackle);
    painter.setPen(QPen(QColor(0x8a, 0x6a, 0x00), 1));
    painter.setBrush(QColor(0xf0, 0xc0, 0x20));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x50, 0x38, 0x00));
    painter.drawEllipse(QRectF(7, 9.5, 2, 2));
    painter.drawRect(QRectF(7.5, 11, 1, 2.5));
    painter.end();
    return QIcon(picture);
}

// Compares texts as a person reads them: runs of digits by their value ("2/8" before "10/16"),
// letters without regard to case.
bool readsBefore(const QString& left, const QString& right) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left[i].isDigit() && right[j].isDigit()) {
            qsizetype leftEnd = i;
            qsizetype rightEnd = j;
            while (leftEnd < left.size() && left[leftEnd].isDigit()) {
                ++leftEnd;
            }
            while (rightEnd < right.size() && right[rightEnd].isDigit()) {
                ++rightEnd;
            }
            // Equal values compare equal whatever their leading zeros, by length then digits.
            QStringView leftNumber = QStringView(left).mid(i, leftEnd - i);
            QStringView rightNumber = QStringView(right).mid(j, rightEnd - j);
            while (leftNumber.size() > 1 && leftNumber.front() == u'0') {
                leftNumber = leftNumber.mid(1);
            }
            while (rightNumber.size() > 1 && rightNumber.front() == u'0') {
                rightNumber = rightNumber.mid(1);
            }
            if (leftNumber.size() != rightNumber.size()) {
                return leftNumber.size() < rightNumber.size();
            }
            if (const int order = leftNumber.compare(rightNumber); order != 0) {
                return order < 0;
            }
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        const QChar a = left[i].toCaseFolded();
        const QChar b = right[j].toCaseFolded();
        if (a != b) {
            return a < b;
        }
        ++i;
        ++j;
    }
    return left.size() - i < right.size() - j;
}

// Sorts as a person reads, protected rooms by their padlock, leaves out what the player's filter
// hides, and gives each header its caption as a tooltip for when the column is narrow, with how
// many rooms the filter shows.
class RoomsSortModel : public QSortFilterProxyModel {
  public:
    RoomsSortModel(const Table& rooms, const RoomFilter& filter, QObject* parent)
        : QSortFilterProxyModel(parent), m_rooms(rooms), m_filter(filter) {
        setDynamicSortFilter(true);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
            const QString caption =
                QSortFilterProxyModel::headerData(section, orientation, Qt::DisplayRole).toString();
            const QString shown = m_filter.shownText(m_rooms);
            return shown.isEmpty() ? caption : caption + u'\n' + shown;
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    void refilter() { invalidateFilter(); }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const override {
        // The picture model below keeps the table's rows, so a source row is a table row.
        return m_filter.acceptsRow(m_rooms, sourceRow);
    }

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        if (left.column() == kPrivateColumn) {
            return left.data(Table::kImageIndexRole).toInt() <
                   right.data(Table::kImageIndexRole).toInt();
        }
        return readsBefore(left.data().toString(), right.data().toString());
    }

  private:
    const Table& m_rooms;
    const RoomFilter& m_filter;
};

}  // namespace

RoomsListView::RoomsListView(Lobby& lobby, QWidget* parent) : QTableView(parent), m_lobby(lobby) {
    setAccessibleName(QStringLiteral("Rooms List"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of walking the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    setShowGrid(false);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new CutTextTipDelegate(this));

    bindTable(this, lobby.rooms(), {padlockIcon()});
    auto* sorted = new RoomsSortModel(lobby.rooms(), lobby.roomFilter(), this);
    m_sorted = sorted;
    m_sorted->setSourceModel(model());
    setModel(m_sorted);
    connect(&lobby.roomFilter(), &RoomFilter::changed, this, [sorted] { sorted->refilter(); });
    keepSelectionThroughRefreshes(lobby.rooms());
    // The server's order until a header is clicked.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);

    QHeaderView* header = horizontalHeader();
    header->setTextElideMode(Qt::ElideRight);
    header->setMinimumSectionSize(1);
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(kPrivateColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kNotUsedColumn, QHeaderView::Fixed);
    header->resizeSection(kNotUsedColumn, kNotUsedWidth);
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int, int width) {
        if (m_fitting) {
            return;
        }
        if (column != kNotUsedColumn) {
            m_sizedByHand = true;
        }
        // "In Game" may be widened but not narrowed below what shows its header.
        if (column == kInGameColumn && width < narrowest(kInGameColumn)) {
            header->resizeSection(column, narrowest(kInGameColumn));
        }
    });
    fitColumns();

    connect(this, &QTableView::doubleClicked, this, &RoomsListView::join);
}

int RoomsListView::narrowest(int column) const {
    const QString caption = model()->headerData(column, Qt::Horizontal).toString();
    const int captionWidth =
        horizontalHeader()->fontMetrics().horizontalAdvance(caption) + kHeaderPadding;
    return std::max(kColumnWidths[column].narrowest,
                    std::min(captionWidth, kColumnWidths[column].designed));
}

void RoomsListView::keepSelectionThroughRefreshes(Table& rooms) {
    // Each list from the server replaces every row; the room the player had selected is picked
    // again as its row comes back, known by its id, address and port.
    const auto key = [&rooms](int row) {
        return QStringList{rooms.cell(row, kIdColumn), rooms.cell(row, kIpColumn),
                           rooms.cell(row, kRoomPortColumn)};
    };
    connect(&rooms, &QAbstractItemModel::modelAboutToBeReset, this, [this, key] {
        const int row = tableRow(currentIndex());
        m_selectedRoom = row >= 0 && selectionModel()->isRowSelected(currentIndex().row())
                             ? key(row)
                             : QStringList();
    });
    connect(&rooms, &QAbstractItemModel::rowsInserted, this,
            [this, key](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last && !m_selectedRoom.isEmpty(); ++row) {
                    if (key(row) != m_selectedRoom) {
                        continue;
                    }
                    m_selectedRoom.clear();
                    const QModelIndex source = m_sorted->sourceModel()->index(row, kRoomNameColumn);
                    const QModelIndex shown = m_sorted->mapFromSource(source);
                    if (shown.isValid()) {
                        setCurrentIndex(shown);
                        selectRow(shown.row());
                    }
                }
            });
}

int RoomsListView::tableRow(const QModelIndex& index) const {
    if (!index.isValid()) {
        return -1;
    }
    // Only the sort model moves rows; the picture model below it keeps the table's rows.
    return m_sorted->mapToSource(m_sorted->index(index.row(), 0)).row();
}

void RoomsListView::join() {
    const QModelIndexList selected = selectionModel()->selectedRows();
    m_lobby.doubleClickRoom(selected.isEmpty() ? -1 : tableRow(selected.first()));
}

void RoomsListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        join();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Called for the viewport's size, which the scroll bars change too.
void RoomsListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void RoomsListView::fitColumns() {
    if (m_sizedByHand) {
        return;
    }
    int widths[std::size(kColumnWidths)];
    int designed = kNotUsedWidth;
    for (const ColumnWidth& entry : kColumnWidths) {
        widths[entry.column] = entry.designed;
        designed += entry.designed;
    }
    const int available = viewport()->width();
    if (available >= designed) {
        widths[kRoomNameColumn] += available - designed;
    } else {
        // The room name gives way first, then every column in proportion to what it can give.
        int excess = designed - available;
        const ColumnWidth& roomName = kColumnWidths[kRoomNameColumn];
        const int fromRoomName = std::min(excess, roomName.designed - narrowest(kRoomNameColumn));
        widths[kRoomNameColumn] -= fromRoomName;
        excess -= fromRoomName;
        int slack = 0;
        for (const ColumnWidth& entry : kColumnWidths) {
            if (entry.column != kRoomNameColumn) {
                slack += entry.designed - narrowest(entry.column);
            }
        }
        const int fromOthers = std::min(excess, slack);
        for (const ColumnWidth& entry : kColumnWidths) {
            if (entry.column != kRoomNameColumn && slack > 0) {
                widths[entry.column] -=
                    (entry.designed - narrowest(entry.column)) * fromOthers / slack;
            }
        }
        // What the rounding left over comes off whichever columns still can give.
        int total = kNotUsedWidth;
        for (const int width : widths) {
            total += width;
        }
        for (const ColumnWidth& entry : kColumnWidths) {
            while (total > available && widths[entry.column] > narrowest(entry.column)) {
                --widths[entry.column];
                --total;
            }
        }
    }
    m_fitting = true;
    for (const ColumnWidth& entry : kColumnWidths) {
        horizontalHeader()->resizeSection(entry.column, widths[entry.column]);
    }
    m_fitting = false;
}

}  // namespace quorvane
