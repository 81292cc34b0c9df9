// Whether the lobby still has to ask for the rooms list. A master server of ours that says it
// pushes the list sends it whenever it changes, so while lists come the lobby need not ask;
// one that said so but has sent nothing for a whole poll period is asked again, so a push that
// stopped coming cannot leave the lobby showing a stale list. Any other master is asked at every
// period, as designed.
#pragma once

#include <QElapsedTimer>

namespace quorvane {

class RoomsListPace {
  public:
    // A new conversation: nothing is known of the master yet.
    void reset();
    void masterPushes() { m_masterPushes = true; }
    bool doesMasterPush() const { return m_masterPushes; }
    // A list arrived, pushed or answered.
    void listReceived() { m_sinceLastList.start(); }
    bool pollDue(int periodMs) const;

  private:
    bool m_masterPushes = false;
    QElapsedTimer m_sinceLastList;
};

}  // namespace quorvane
