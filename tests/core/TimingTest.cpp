#include "core/Timing.h"

#include <gtest/gtest.h>

namespace quorvane::timing {
namespace {

TEST(TimingTest, ScaleShrinksEveryDelayButNeverBelowOneMillisecond) {
    EXPECT_EQ(scaled(kRoomsListRefresh), 10000);
    setTimeScaleForTests(0.01);
    EXPECT_EQ(scaled(kRoomsListRefresh), 100);
    EXPECT_EQ(scaled(kChatCooldown), 20);
    EXPECT_EQ(scaled(kTcpPingTick), 1);
    setTimeScaleForTests(0);  // nonsense restores the real pace
    EXPECT_EQ(scaled(kChatCooldown), 2000);
    setTimeScaleForTests(1.0);
}

}  // namespace
}  // namespace quorvane::timing
