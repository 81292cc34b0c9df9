// A list with columns: rows of text cells, plus an image index per row for windows that show
// an icon in a column (the padlock of a protected room, a ready state, a flag). The view shows
// it through Qt's model/view, so the logic never touches a widget.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace quorvane {

class Table : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kNoImage = -1;
    // Role under which the view finds a cell's image index (the row's image in the image column,
    // or an image given to that one cell).
    static constexpr int kImageIndexRole = Qt::UserRole + 1;
    // Role under which the view finds whether a row is shown dimmed (it has a note).
    static constexpr int kDimmedRole = Qt::UserRole + 2;
    // Role under which the view finds whether a row stands out (shown in bold).
    static constexpr int kEmphasisRole = Qt::UserRole + 3;

    explicit Table(QStringList headers, QObject* parent = nullptr);

    const QStringList& headers() const { return m_headers; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column whose cells carry the row's image (-1: none).
    void setImageColumn(int column) { m_imageColumn = column; }
    int imageColumn() const { return m_imageColumn; }

    // A column the window keeps but does not show.
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const { return m_hiddenColumns.contains(column); }

    // Missing cells read as empty, extra cells are dropped.
    void addRow(const QStringList& cells, int image = kNoImage);
    void setRow(int row, const QStringList& cells, int image = kNoImage);
    void removeRowAt(int row);
    void clear();

    QString cell(int row, int column) const;
    QStringList row(int row) const;
    int image(int row) const;
    void setCell(int row, int column, const QString& text);
    void setImage(int row, int image);
    // An image for one cell outside the image column (a flag beside a name); a new or replaced
    // row starts without any.
    int cellImage(int row, int column) const;
    void setCellImage(int row, int column, int image);
    // A row that is shown dimmed, the note saying why as its tooltip; an empty note shows it as
    // usual. A new or replaced row starts without one.
    QString rowNote(int row) const;
    void setRowNote(int row, const QString& note);
    // A row that stands out from the others; a new or replaced row starts plain.
    bool isEmphasised(int row) const;
    void setEmphasised(int row, bool emphasised);

  Q_SIGNALS:
    void columnVisibilityChanged();

  private:
    QStringList fitted(const QStringList& cells) const;

    QStringList m_headers;
    QVector<QStringList> m_rows;
    QVector<int> m_images;
    QVector<QHash<int, int>> m_cellImages;
    QVector<QString> m_notes;
    QVector<bool> m_emphasised;
    QVector<int> m_hiddenColumns;
    int m_imageColumn = -1;
};

}  // namespace quorvane
