// The host's listing on the master server: the "Advertise Room" / "Stop Advertising" button of
// the room server window, the listing it sends and withdraws, and the requests for the address
// the master server sees for us. The caption is the state: only a listing that was sent, or a
// withdrawal that was sent, changes it.
#pragma once

#include "elements/Button.h"
#include "net/MasterRoomRecord.h"

#include <QObject>

#include <functional>

namespace quorvane {

class Lobby;
class MasterLink;
class MessageLog;

class RoomAdvertiser : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kAdvertiseCaption = "Advertise Room";
    static constexpr const char* kStopCaption = "Stop Advertising";
    static constexpr const char* kLoginFirst = "You need to login before advertising a room!";

    // listing: the twelve fields as they stand at the moment of sending.
    using Listing = std::function<net::RoomAdvertisement()>;

    // log: the room server window's log, which hears about a press while signed out.
    RoomAdvertiser(Lobby& lobby, MasterLink& link, MessageLog& log, Listing listing,
                   QObject* parent = nullptr);

    Button& button() { return m_button; }
    bool isListed() const;

    // The button: lists the room, or withdraws it, by the caption at the moment of the press.
    void pressAdvertise();
    void AdvertiseRoom();
    void StopAdvertising();
    // The room has closed: a withdrawal that could not be sent (the lobby is offline, and the
    // master server dropped the listing with the connection) must not leave the next room's
    // button saying it is listed.
    void forget();

  private:
    Lobby& m_lobby;
    MasterLink& m_link;
    MessageLog& m_log;
    Listing m_listing;
    Button m_button{QString::fromLatin1(kAdvertiseCaption)};
};

}  // namespace quorvane
