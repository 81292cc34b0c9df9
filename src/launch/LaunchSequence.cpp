/*
 * begin() and end() both bump a launch number, and after() captures it when it schedules a step. A
 * step therefore runs only if no launch has begun or ended since and one is still under way.
 * carryOutPlan makes the GameLaunch a child and routes its finished signal to gameEnded().
 */
#include "launch/LaunchSequence.h"

#include <QTimer>

namespace quorvane {

LaunchSequence::LaunchSequence(QObject* parent) : QObject(parent) {}

LaunchSequence::~LaunchSequence() = default;

void LaunchSequence::begin() {
    m_underWay = true;
    ++m_launchNumber;
}

void LaunchSequence::end() {
    m_underWay = false;
    ++m_launchNumber;  // any step still waiting belongs to an ended launch
    if (m_game) {
        // Deletion is deferred because end() can be reached from gameEnded(), which runs inside
        // the game's own finished signal.
        m_game->deleteLater();
        m_game = nullptr;
    }
}

void LaunchSequence::after(timing::Milliseconds delay, std::function<void()> step) {
    const quint64 launch = m_launchNumber;
    timing::singleShot(delay, this, [this, launch, step = std::move(step)] {
        if (launch == m_launchNumber && m_underWay) {
            step();
        }
    });
}

void LaunchSequence::carryOutPlan(const LaunchPlan& plan, CompatibilityFileMark& yangMark) {
    m_game = new GameLaunch(plan, yangMark, this);
    connect(m_game, &GameLaunch::finished, this, &LaunchSequence::gameEnded);
}

}  // namespace quorvane
