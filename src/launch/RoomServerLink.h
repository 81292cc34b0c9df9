// What the host's launch asks of the room server: the settings and member list to everyone, the
// launch line, a fresh listing. The room server composes the launch, so the launch sees only this.
#pragma once

#include <QString>

namespace quorvane {

class RoomServerLink {
  public:
    virtual bool isListening() const = 0;
    virtual void ServerRoomSendSettingsToAllClients() = 0;
    virtual void ServerRoomSendUserListToAllClients() = 0;
    virtual int sendToAll(const QString& line) = 0;
    virtual void armListingRefresh() = 0;
    // A launch was refused: the members of ours that are not ready are asked to press Ready.
    virtual void askNotReadyToPressReady() = 0;

  protected:
    ~RoomServerLink() = default;
};

}  // namespace quorvane
