// The "Multiplayer and networking" window: the "Player profile" page with the two nickname
// fields and the login note, and the "Networking" page with the two ports, the UPnP box and the
// port-forwarding note.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class FlatTabs;
class NetworkingWindow;

class NetworkingView : public QWidget {
    Q_OBJECT
  public:
    // owner: the main window, which this window stays above.
    explicit NetworkingView(NetworkingWindow& logic, QWidget* owner = nullptr);

    FlatTabs* pages() const { return m_pages; }
    QLineEdit* nicknameField() const { return m_nickname; }
    QLineEdit* inGameNicknameField() const { return m_inGameNickname; }
    QLineEdit* gamePortField() const { return m_gamePort; }
    QLineEdit* roomPortField() const { return m_roomPort; }
    QCheckBox* upnpBox() const { return m_upnp; }
    QPlainTextEdit* note() const { return m_note; }

  private:
    QWidget* buildProfilePage(NetworkingWindow& logic);
    QWidget* buildNetworkingPage(NetworkingWindow& logic);

    FlatTabs* m_pages = nullptr;
    QLineEdit* m_nickname = nullptr;
    QLineEdit* m_inGameNickname = nullptr;
    QLineEdit* m_gamePort = nullptr;
    QLineEdit* m_roomPort = nullptr;
    QCheckBox* m_upnp = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

}  // namespace quorvane
