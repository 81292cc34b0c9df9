// The "Multiplayer and networking" window: the player's nicknames, the game and room ports, and
// whether the ports are opened on the router by UPnP.
#pragma once

#include "elements/TickBox.h"
#include "elements/WindowLogic.h"

namespace quorvane {

class NetworkingWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Multiplayer and networking";

    explicit NetworkingWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(488, 491), parent) {}

    TickBox& upnpBox() { return m_upnp; }

  private:
    TickBox m_upnp{QStringLiteral("Enable automatic port forwarding, using UPnP."), true};
};

}  // namespace quorvane
