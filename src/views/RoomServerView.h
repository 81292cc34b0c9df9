// The room server window: the members list across the top, the room log with the chat entry
// under it, and beside them the room's settings, "Record Demo" and the room's buttons.
// Resizable, centred on the main window the first time it opens.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace quorvane {

class RoomServerWindow;

class RoomServerView : public QWidget {
    Q_OBJECT
  public:
    // owner: the main window, on which the window is centred when it first opens.
    explicit RoomServerView(RoomServerWindow& logic, QWidget* owner = nullptr);

    QTableView* membersList() const { return m_members; }
    QTableView* settingsList() const { return m_settings; }
    QPlainTextEdit* roomLog() const { return m_log; }
    QLineEdit* chatEntry() const { return m_chatEntry; }
    QPushButton* sendButton() const { return m_send; }
    QCheckBox* recordDemoBox() const { return m_recordDemo; }
    QPushButton* advertiseButton() const { return m_advertise; }
    QPushButton* changeSettingsButton() const { return m_changeSettings; }
    QPushButton* launchButton() const { return m_launch; }

  private:
    QTableView* m_members = nullptr;
    QTableView* m_settings = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLineEdit* m_chatEntry = nullptr;
    QPushButton* m_send = nullptr;
    QCheckBox* m_recordDemo = nullptr;
    QPushButton* m_advertise = nullptr;
    QPushButton* m_changeSettings = nullptr;
    QPushButton* m_launch = nullptr;
    bool m_placed = false;
};

}  // namespace quorvane
