// "Join a Room manually": the typed address and port, the note, and Connect.
#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class ManualJoinWindow;

class ManualJoinView : public QWidget {
    Q_OBJECT
  public:
    // owner: the main window, on which the window is centred when it opens.
    ManualJoinView(ManualJoinWindow& logic, QWidget* owner);

    QLineEdit* ipAddressField() const { return m_ipAddress; }
    QLineEdit* portField() const { return m_port; }
    QPushButton* connectButton() const { return m_connect; }

  private:
    QLineEdit* m_ipAddress = nullptr;
    QLineEdit* m_port = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QPushButton* m_connect = nullptr;
};

}  // namespace quorvane
