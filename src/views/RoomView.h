// The member's room window as widgets: the members list with its ready icons, the room's
// settings, the room log with the chat entry, and the member's own controls.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace quorvane {

class RoomWindow;

class RoomView : public QWidget {
    Q_OBJECT
  public:
    // owner: the window it is centred on when it opens.
    RoomView(RoomWindow& logic, QWidget* owner = nullptr);

    QTableView* membersList() const { return m_members; }
    QTableView* settingsList() const { return m_settings; }
    QPlainTextEdit* roomLog() const { return m_roomLog; }
    QLineEdit* chatEntry() const { return m_chatEntry; }
    QPushButton* sendButton() const { return m_send; }
    QCheckBox* spectatorBox() const { return m_spectator; }
    QCheckBox* recordDemoBox() const { return m_recordDemo; }
    QLabel* teamLabel() const { return m_teamLabel; }
    QComboBox* teamList() const { return m_team; }
    QPushButton* readyButton() const { return m_ready; }

  private:
    QTableView* m_members = nullptr;
    QTableView* m_settings = nullptr;
    QPlainTextEdit* m_roomLog = nullptr;
    QLineEdit* m_chatEntry = nullptr;
    QPushButton* m_send = nullptr;
    QCheckBox* m_spectator = nullptr;
    QCheckBox* m_recordDemo = nullptr;
    QLabel* m_teamLabel = nullptr;
    QComboBox* m_team = nullptr;
    QPushButton* m_ready = nullptr;
};

}  // namespace quorvane
