// The main window: the menu bar of the frame and the lobby's elements, laid out and styled.
#pragma once

#include "views/RoomsListView.h"

#include <QMainWindow>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace quorvane {

class Lobby;
class MainWindow;

// Each getter below returns its stored pointer unchanged, so it gives null for any member that has
// not been assigned, since all of them start as nullptr.
class MainWindowView : public QMainWindow {
    Q_OBJECT
  public:
    // Takes both the window's logic and the lobby by non-const reference, and the lobby is the
    // same kind of object buildTopRow is handed.
    MainWindowView(MainWindow& logic, Lobby& lobby);

    QLineEdit* nicknameField() const { return m_nickname; }
    QLineEdit* clientsConnectedField() const { return m_clientsConnected; }
    QLineEdit* chatEntry() const { return m_chatEntry; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* getRoomsListButton() const { return m_getRoomsList; }
    // Gives back m_rooms, a RoomsListView, through its QTableView base, so callers reach it only
    // through the table interface.
    QTableView* roomsList() const { return m_rooms; }
    QTableView* usersList() const { return m_users; }
    QPlainTextEdit* messageLog() const { return m_log; }

  private:
    QWidget* buildTopRow(Lobby& lobby);

    QLineEdit* m_nickname = nullptr;
    QLineEdit* m_clientsConnected = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_getRoomsList = nullptr;
    // Unlike the other widgets here, the file-transfer progress bar has no public getter.
    QProgressBar* m_fileTransfers = nullptr;
    RoomsListView* m_rooms = nullptr;
    QTableView* m_users = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLineEdit* m_chatEntry = nullptr;
    QPushButton* m_send = nullptr;
};

}  // namespace quorvane
