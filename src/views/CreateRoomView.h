// The create-room window: the room's name, size, password, map and game choices in a form, the
// source port's option boxes in two columns under it, and "Create room". Every list refuses
// typing; the room name and password take only their alphabet. Fixed size, close box only,
// kept above the other windows.
#pragma once

#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace quorvane {

class ChoiceList;
class CreateRoomWindow;

class CreateRoomView : public QWidget {
    Q_OBJECT
  public:
    // owner: the main window, which this window stays above.
    explicit CreateRoomView(CreateRoomWindow& logic, QWidget* owner = nullptr);

    QLineEdit* roomNameField() const { return m_roomName; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* passwordBox() const { return m_passwordBox; }
    QSlider* fraglimitSlider() const { return m_fraglimitSlider; }
    QLineEdit* fraglimitField() const { return m_fraglimit; }
    QPushButton* createRoomButton() const { return m_createRoom; }
    // Every list of the window, top to bottom.
    const QVector<QComboBox*>& lists() const { return m_lists; }

  private:
    QComboBox* addList(ChoiceList& list);

    QLineEdit* m_roomName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_passwordBox = nullptr;
    QSlider* m_fraglimitSlider = nullptr;
    QLineEdit* m_fraglimit = nullptr;
    QPushButton* m_createRoom = nullptr;
    QVector<QComboBox*> m_lists;
};

}  // namespace quorvane
