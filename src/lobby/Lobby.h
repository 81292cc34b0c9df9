// The lobby part of the main window: the elements players see while signed in (users, chat,
// rooms, the nickname and the Connect button), and the steps the main window's frame calls into
// as it starts, is activated and closes.
#pragma once

#include "elements/Button.h"
#include "elements/Field.h"
#include "elements/MessageLog.h"
#include "elements/ProgressBar.h"
#include "elements/Table.h"

#include <QObject>

namespace quorvane {

class Lobby : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kDesignedNickname = "Build-game player";

    explicit Lobby(QObject* parent = nullptr);

    Field& nickname() { return m_nickname; }
    Field& clientsConnected() { return m_clientsConnected; }
    Button& connectButton() { return m_connect; }
    Button& getRoomsListButton() { return m_getRoomsList; }
    ProgressBar& fileTransfers() { return m_fileTransfers; }
    Table& users() { return m_users; }
    Table& rooms() { return m_rooms; }
    MessageLog& log() { return m_log; }
    Field& chatEntry() { return m_chatEntry; }
    Button& sendButton() { return m_send; }

    bool isConnected() const { return false; }

    // Steps of the main window's frame.
    void createLink() {}
    void mainWindowActivated() {}
    void stopRoomsListRefresh() {}
    void disconnectFromServer() {}
    void releaseLink() {}

  private:
    Field m_nickname{QString::fromLatin1(kDesignedNickname)};
    Field m_clientsConnected{QStringLiteral("0")};
    Button m_connect{QStringLiteral("Connect")};
    Button m_getRoomsList{QStringLiteral("Get Rooms List")};
    ProgressBar m_fileTransfers;
    Table m_users{{QStringLiteral("Users Online")}};
    Table m_rooms;
    MessageLog m_log{{QString()}};
    Field m_chatEntry;
    Button m_send{QStringLiteral("Send")};
};

}  // namespace quorvane
