/*
 * Backs the manual-join window: it writes the typed host and port into a JoinTarget shared with
 * the code that opens the room window, then asks for that window and closes itself.
 */
#include "lobby/ManualJoinWindow.h"

#include "lobby/JoinTarget.h"

namespace quorvane {

ManualJoinWindow::ManualJoinWindow(JoinTarget& target, QObject* parent)
    : WindowLogic(QString::fromLatin1(kTitle), QSize(354, 84), parent), m_target(target) {}

QStringList ManualJoinWindow::note() {
    return {QStringLiteral("Manual join is not implemented properly and will "),
            QStringLiteral("possibly give you errors on launching the game or "),
            QStringLiteral("may not work a tall.")};
}

void ManualJoinWindow::pressConnect() {
    m_target.hostAddress = m_ipAddress.text();
    m_target.roomPort = m_port.text();
    m_target.fromLink = true;  // a typed address: no list row says whether the room is private
    m_target.passwordGiven = false;
    // The signal goes out only after every field of the target has been set, so a handler reading
    // the target sees the new values.
    Q_EMIT roomWindowRequested();
    close();
}

}  // namespace quorvane
