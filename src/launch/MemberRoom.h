// What a member's launch reads from and tells the member's room window. The window is the one
// that composes the launch, so the launch sees only this.
#pragma once

#include <QString>

namespace quorvane {

class ChoiceList;
class MemberTable;
class MessageLog;
class Table;
class TickBox;
class WindowLogic;

class MemberRoom {
  public:
    virtual WindowLogic& window() = 0;
    virtual MessageLog& roomLog() = 0;
    virtual Table& settings() = 0;
    virtual MemberTable& members() = 0;
    virtual TickBox& spectatorBox() = 0;
    virtual TickBox& recordDemoBox() = 0;
    virtual ChoiceList& teamList() = 0;
    virtual const QString& ownRemotePort() const = 0;
    virtual void SendToServerClientNotReady() = 0;
    // While the game runs, settings updates pass the window by.
    virtual void setMemberGameRunning(bool running) = 0;
    // The game could not start; the room is told why when its host understands it.
    virtual void gameCouldNotStart(const QString& reason) = 0;

  protected:
    ~MemberRoom() = default;
};

}  // namespace quorvane
