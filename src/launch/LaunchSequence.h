// What the host's and the member's launch share: one launch at a time, its steps spaced by
// timers, and the game it carries out. A step still waiting when its launch has ended does
// nothing, so a room closed or a launch cut short never runs a stale step.
#pragma once

#include "core/Timing.h"
#include "launch/GameLaunch.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace quorvane {

class LaunchSequence : public QObject {
    Q_OBJECT
  public:
    bool isUnderWay() const { return m_underWay; }

  protected:
    explicit LaunchSequence(QObject* parent = nullptr);
    // The game, if one runs, is not ours to stop: it runs on, unwatched.
    ~LaunchSequence() override;

    // A launch starts: steps of an earlier one no longer run.
    void begin();
    // The launch has ended: its waiting steps are dropped and its game let go.
    void end();
    // Runs step after the delay, unless this launch has ended by then.
    void after(timing::Milliseconds delay, std::function<void()> step);
    // Takes the plan on for this launch; gameEnded() follows when its game has ended.
    void carryOutPlan(const LaunchPlan& plan, CompatibilityFileMark& yangMark);
    virtual void gameEnded() = 0;

    QPointer<GameLaunch> m_game;

  private:
    bool m_underWay = false;
    quint64 m_launchNumber = 0;
};

}  // namespace quorvane
