/*
 * Serves rows of text cells to Qt views as a flat table model, keeping each row's image, cell
 * images, note and emphasis in parallel vectors indexed by row. Every row insert, replace, remove
 * and clear updates all five vectors together; data() reads them under the custom roles, and
 * fitted() sizes each row to the headers.
 */
#include "elements/Table.h"

namespace quorvane {

Table::Table(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

int Table::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child of a cell; the table is flat, so those have no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int Table::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant Table::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headers.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_rows[index.row()][index.column()];
    }
    // With an empty note no tooltip is given, and the role falls through to the empty result.
    if (role == Qt::ToolTipRole && !m_notes[index.row()].isEmpty()) {
        return m_notes[index.row()];
    }
    if (role == kDimmedRole) {
        return !m_notes[index.row()].isEmpty();
    }
    if (role == kImageIndexRole) {
        if (index.column() == m_imageColumn) {
            return m_images[index.row()];
        }
        // Other columns show an image only when setCellImage() gave one, so a missing entry reads
        // as no value rather than -1.
        const int image = cellImage(index.row(), index.column());
        return image == kNoImage ? QVariant() : QVariant(image);
    }
    if (role == kEmphasisRole) {
        return m_emphasised[index.row()];
    }
    return {};
}

QVariant Table::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size()) {
        return m_headers[section];
    }
    return {};
}

void Table::setColumnHidden(int column, bool hidden) {
    // If the column is already in the requested state, nothing changes and no signal goes out, so
    // the hidden list never holds a column twice.
    if (hidden == isColumnHidden(column)) {
        return;
    }
    if (hidden) {
        m_hiddenColumns.append(column);
    } else {
        m_hiddenColumns.removeAll(column);
    }
    Q_EMIT columnVisibilityChanged();
}

QStringList Table::fitted(const QStringList& cells) const {
    // With three headers, cells {a, b, c, d} become {a, b, c} and {a} becomes {a, "", ""}.
    QStringList row = cells.mid(0, m_headers.size());
    while (row.size() < m_headers.size()) {
        row.append(QString());
    }
    return row;
}

void Table::addRow(const QStringList& cells, int image) {
    const int at = static_cast<int>(m_rows.size());
    // The view must be told before the vectors grow, and all five vectors get their entry between
    // begin and end.
    beginInsertRows({}, at, at);
    m_rows.append(fitted(cells));
    m_images.append(image);
    m_cellImages.append(QHash<int, int>());
    m_notes.append(QString());
    m_emphasised.append(false);
    endInsertRows();
}

void Table::setRow(int row, const QStringList& cells, int image) {
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    // Replacing a row clears its cell images, note and emphasis, as the header promises.
    m_rows[row] = fitted(cells);
    m_images[row] = image;
    m_cellImages[row].clear();
    m_notes[row].clear();
    m_emphasised[row] = false;
    Q_EMIT dataChanged(index(row, 0), index(row, static_cast<int>(m_headers.size()) - 1));
}

void Table::removeRowAt(int row) {
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_images.removeAt(row);
    m_cellImages.removeAt(row);
    m_notes.removeAt(row);
    m_emphasised.removeAt(row);
    endRemoveRows();
}

void Table::clear() {
    // Clearing an empty table skips the model reset, sparing views a redraw.
    if (m_rows.isEmpty()) {
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_images.clear();
    m_cellImages.clear();
    m_notes.clear();
    m_emphasised.clear();
    endResetModel();
}

QString Table::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size()) {
        return {};
    }
    return m_rows[row][column];
}

QStringList Table::row(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QStringList();
}

int Table::image(int row) const {
    return row >= 0 && row < m_images.size() ? m_images[row] : kNoImage;
}

void Table::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size()) {
        return;
    }
    m_rows[row][column] = text;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void Table::setImage(int row, int image) {
    if (row < 0 || row >= m_images.size()) {
        return;
    }
    m_images[row] = image;
    // With no image column the row image is shown nowhere, so no change is signalled.
    if (m_imageColumn >= 0) {
        Q_EMIT dataChanged(index(row, m_imageColumn), index(row, m_imageColumn));
    }
}

int Table::cellImage(int row, int column) const {
    if (row < 0 || row >= m_cellImages.size()) {
        return kNoImage;
    }
    return m_cellImages[row].value(column, kNoImage);
}

void Table::setCellImage(int row, int column, int image) {
    // The image column shows the row's image instead, so a cell image there is refused.
    if (row < 0 || row >= m_cellImages.size() || column < 0 || column >= m_headers.size() ||
        column == m_imageColumn) {
        return;
    }
    // kNoImage removes the entry, so cellImage() falls back to its kNoImage default.
    if (image == kNoImage) {
        m_cellImages[row].remove(column);
    } else {
        m_cellImages[row].insert(column, image);
    }
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

QString Table::rowNote(int row) const {
    return row >= 0 && row < m_notes.size() ? m_notes[row] : QString();
}

void Table::setRowNote(int row, const QString& note) {
    // An unchanged note emits nothing; a changed one repaints the whole row, since the tooltip and
    // the dimming apply to every cell.
    if (row < 0 || row >= m_notes.size() || m_notes[row] == note) {
        return;
    }
    m_notes[row] = note;
    Q_EMIT dataChanged(index(row, 0), index(row, static_cast<int>(m_headers.size()) - 1));
}

bool Table::isEmphasised(int row) const {
    return row >= 0 && row < m_emphasised.size() && m_emphasised[row];
}

void Table::setEmphasised(int row, bool emphasised) {
    // As with notes, only a real change is signalled, and it covers the whole row.
    if (row < 0 || row >= m_emphasised.size() || m_emphasised[row] == emphasised) {
        return;
    }
    m_emphasised[row] = emphasised;
    Q_EMIT dataChanged(index(row, 0), index(row, static_cast<int>(m_headers.size()) - 1));
}

}  // namespace quorvane
