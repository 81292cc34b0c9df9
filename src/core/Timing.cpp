/*
 * Applies the test time scale to every designed wait; scaled() reads the one file-level factor on
 * each call, so only timers started afterwards see a new scale.
 */
#include "core/Timing.h"

#include <algorithm>
#include <cmath>

namespace quorvane::timing {

namespace {
double g_scale = 1.0;  // the one global: tests speed up every wait through it
}

int scaled(Milliseconds delay) {
    if (g_scale == 1.0) {
        return static_cast<int>(delay.count());
    }
    const double value = std::round(static_cast<double>(delay.count()) * g_scale);
    // Example: 300 ms at scale 0.001 gives 0.3, which rounds to 0 and is raised to 1 ms.
    return static_cast<int>(std::max(1.0, value));
}

void start(QTimer& timer, Milliseconds delay) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(scaled(delay));
}

void setInterval(QTimer& timer, Milliseconds delay) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(scaled(delay));
}

void setTimeScaleForTests(double factor) {
    // A zero or negative factor restores the real pace.
    g_scale = factor > 0 ? factor : 1.0;
}

double timeScale() {
    return g_scale;
}

}  // namespace quorvane::timing
