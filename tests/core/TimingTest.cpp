/*
 * Tests the timing helpers. scaled() applies a time scale set by tests, with a floor of one
 * millisecond, and singleShot() and start() give precise timers that never fire before their
 * delay.
 */
#include "core/Timing.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace quorvane::timing {
namespace {

TEST(TimingTest, ScaleShrinksEveryDelayButNeverBelowOneMillisecond) {
    // At the real pace the rooms list refresh is 10000 ms; a scale of 0.01 makes it 100, turns
    // 2000 ms into 20, and raises the ping tick to the 1 ms floor.
    EXPECT_EQ(scaled(kRoomsListRefresh), 10000);
    setTimeScaleForTests(0.01);
    EXPECT_EQ(scaled(kRoomsListRefresh), 100);
    EXPECT_EQ(scaled(kChatCooldown), 20);
    EXPECT_EQ(scaled(kTcpPingTick), 1);
    setTimeScaleForTests(0);  // nonsense restores the real pace
    EXPECT_EQ(scaled(kChatCooldown), 2000);
    // The scale is read by every later scaled() call, so the test returns it to 1.0 for the tests
    // that follow.
    setTimeScaleForTests(1.0);
}

// A designed wait never ends early; Qt's default timers may end one up to 5 % early.
TEST(TimingTest, DesignedWaitsNeverEndEarly) {
    using namespace std::chrono_literals;
    QObject context;
    for (const Milliseconds delay : {Milliseconds(900), Milliseconds(2000)}) {
        QElapsedTimer clock;
        qint64 singleShotAt = -1;
        qint64 timerAt = -1;
        QTimer timer;
        timer.setSingleShot(true);
        // Records when the plain QTimer started through start() fires, measured on the same clock
        // as the single shot.
        QObject::connect(&timer, &QTimer::timeout, [&] { timerAt = clock.elapsed(); });
        clock.start();
        singleShot(delay, &context, [&] { singleShotAt = clock.elapsed(); });
        start(timer, delay);
        // Both timers must have fired within 5 s; a wait that hangs fails here instead of hanging
        // the run.
        ASSERT_TRUE(
            quorvane::testing::waitUntil([&] { return singleShotAt >= 0 && timerAt >= 0; }, 5s));
        EXPECT_GE(singleShotAt, delay.count());
        EXPECT_GE(timerAt, delay.count());
        // start() must have switched the timer to a precise one, which is what keeps it from
        // ending early.
        EXPECT_EQ(timer.timerType(), Qt::PreciseTimer);
    }
}

}  // namespace
}  // namespace quorvane::timing
