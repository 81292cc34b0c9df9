// "Join a Room manually": joining a room by a typed host address and room port. The menu entry
// that opens it stays disabled; the window is kept working for when it is offered.
#pragma once

#include "elements/Button.h"
#include "elements/Field.h"
#include "elements/WindowLogic.h"

#include <QStringList>

namespace quorvane {

struct JoinTarget;

class ManualJoinWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Join a Room manually";

    explicit ManualJoinWindow(JoinTarget& target, QObject* parent = nullptr);

    Field& ipAddressField() { return m_ipAddress; }
    Field& portField() { return m_port; }  // digits only, the view's filter sees to it
    Button& connectButton() { return m_connect; }
    static QStringList note();

    // The typed host and port go into the JoinTarget as they stand, the room window is asked
    // for, and this window closes.
    void pressConnect();

  Q_SIGNALS:
    void roomWindowRequested();

  private:
    JoinTarget& m_target;
    Field m_ipAddress{QStringLiteral("127.0.0.1")};
    Field m_port{QStringLiteral("8501")};
    Button m_connect{QStringLiteral("Connect")};
};

}  // namespace quorvane
