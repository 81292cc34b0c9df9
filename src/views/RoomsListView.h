// The rooms list of the main window: the advertised rooms, sortable by a header click (the
// chosen order survives each new list from the server), fitted to the width it is given so the
// players, map and in-game columns show at the window's default size, with cut texts whole in
// a tooltip. A double-click or Enter on a room joins it.
#pragma once

#include <QStringList>
#include <QTableView>

class QSortFilterProxyModel;

namespace quorvane {

class Lobby;
class Table;

class RoomsListView : public QTableView {
    Q_OBJECT
  public:
    RoomsListView(Lobby& lobby, QWidget* parent = nullptr);

    // The row of the lobby's rooms table a row of this view shows (-1: none).
    int tableRow(const QModelIndex& index) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void join();
    void keepSelectionThroughRefreshes(Table& rooms);
    // Spreads the viewport's width over the columns, until the user sizes a column by hand.
    void fitColumns();
    // The least width a shown column is squeezed to.
    int narrowest(int column) const;

    Lobby& m_lobby;
    QSortFilterProxyModel* m_sorted = nullptr;
    bool m_fitting = false;
    bool m_sizedByHand = false;
    QStringList m_selectedRoom;  // id, address and port of the room selected before a refresh
};

}  // namespace quorvane
