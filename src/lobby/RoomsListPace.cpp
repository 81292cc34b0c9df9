/*
 * Tracks whether the master pushes lists and when one last came, to decide whether a poll is due.
 */
#include "lobby/RoomsListPace.h"

namespace quorvane {

void RoomsListPace::reset() {
    m_masterPushes = false;
    m_sinceLastList.invalidate();
}

bool RoomsListPace::pollDue(int periodMs) const {
    return !m_masterPushes || !m_sinceLastList.isValid() || m_sinceLastList.elapsed() >= periodMs;
}

}  // namespace quorvane
