// A member's room window: the connection to the host, the members, chat and readiness.
#pragma once

#include "elements/WindowLogic.h"
#include "lobby/JoinTarget.h"

namespace quorvane {

class RoomWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Room";

    explicit RoomWindow(QObject* parent = nullptr)
        : WindowLogic(QString::fromLatin1(kTitle), QSize(900, 600), parent) {}

    // Shows the window for the room a join settled on; the window keeps its own copy.
    void openFor(const JoinTarget& target) {
        m_joinTarget = target;
        show();
    }
    const JoinTarget& joinTarget() const { return m_joinTarget; }

  private:
    JoinTarget m_joinTarget;
};

}  // namespace quorvane
