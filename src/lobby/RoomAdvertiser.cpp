/*
 * Drives the advertise button. pressAdvertise checks the lobby's connection and the caption.
 * AdvertiseRoom sends the listing built by the Listing callback, then asks twice for our remote
 * address. StopAdvertising sends the withdrawal. Each failed send returns before the caption
 * changes, so the caption keeps matching what was last sent to the master server.
 */
#include "lobby/RoomAdvertiser.h"

#include "core/Timing.h"
#include "elements/MessageLog.h"
#include "lobby/Lobby.h"
#include "lobby/MasterLink.h"

#include <QTimer>

namespace quorvane {

RoomAdvertiser::RoomAdvertiser(Lobby& lobby, MasterLink& link, MessageLog& log, Listing listing,
                               QObject* parent)
    : QObject(parent), m_lobby(lobby), m_link(link), m_log(log), m_listing(std::move(listing)) {}

bool RoomAdvertiser::isListed() const {
    // The caption is the only state: there is no separate flag.
    return m_button.caption() == QLatin1String(kStopCaption);
}

void RoomAdvertiser::pressAdvertise() {
    if (!m_lobby.isConnected()) {
        m_log.append(QString::fromLatin1(kLoginFirst));
    } else if (!isListed()) {
        AdvertiseRoom();
    } else {
        StopAdvertising();
    }
}

void RoomAdvertiser::AdvertiseRoom() {
    if (!m_lobby.isConnected()) {
        return;
    }
    const std::string line = net::buildAdvertiseRoom(m_listing());
    if (!m_link.sendLine(QString::fromStdString(line))) {
        return;
    }
    // The caption flips as soon as the listing is out, so a failed address request that follows
    // still leaves the room shown as listed.
    m_button.setCaption(QString::fromLatin1(kStopCaption));
    const QString request = QString::fromStdString(net::buildClientRequestRemoteIP());
    if (!m_link.sendLine(request)) {
        return;
    }
    // The first answer may come before the master server has taken in the listing; the second
    // request makes sure the host's row gets the address.
    QTimer::singleShot(timing::scaled(timing::kRemoteIpRequestGap), this, [this, request] {
        if (m_lobby.isConnected()) {
            m_link.sendLine(request);
        }
    });
}

void RoomAdvertiser::StopAdvertising() {
    if (!m_link.sendLine(QString::fromStdString(net::buildStopAdvertisingRoom()))) {
        return;
    }
    m_button.setCaption(QString::fromLatin1(kAdvertiseCaption));
}

void RoomAdvertiser::forget() {
    m_button.setCaption(QString::fromLatin1(kAdvertiseCaption));
}

}  // namespace quorvane
