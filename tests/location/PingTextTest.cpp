// The "Ping" texts: echo readings as both windows show them, and the host's TCP estimate.
#include "location/PingText.h"
#include "location/TcpPingProbes.h"
#include "support/TestSupport.h"

namespace quorvane::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(PingTextTest, EchoReadingsBecomeTextsAndTimeOutsNone) {
    // The cases trace the rule: readings up to 5 show one more millisecond (0 → 1, 5 → 6), and
    // readings from 6 on show six more (6 → 12, 998 → 1004). A negative reading shows as 1 ms, and
    // 1000 or more gives no text at all.
    const std::pair<qint64, std::optional<const char*>> cases[] = {
        {-3, "1 ms"},         {0, "1 ms"},           {4, "5 ms"},      {5, "6 ms"},
        {6, "12 ms"},         {250, "256 ms"},       {998, "1004 ms"}, {999, "1005 ms"},
        {1000, std::nullopt}, {60000, std::nullopt},
    };
    for (const auto& [reading, text] : cases) {
        const std::optional<QString> shown = echoPingText(reading);
        // Presence is asserted before the value is read, so an empty result is never dereferenced.
        ASSERT_EQ(shown.has_value(), text.has_value()) << reading;
        if (text) {
            EXPECT_EQ(*shown, QString::fromLatin1(*text)) << reading;
        }
    }
}

TEST(PingTextTest, AMemberShowsNotAvailableForATimeOut) {
    // A member turns both a missing reading and a 1000 ms reading into "N/A". Other readings get
    // the same text as above, so 40 shows as 46 ms.
    EXPECT_EQ(memberPingText(std::nullopt), QStringLiteral("N/A"));
    EXPECT_EQ(memberPingText(1000), QStringLiteral("N/A"));
    EXPECT_EQ(memberPingText(0), QStringLiteral("1 ms"));
    EXPECT_EQ(memberPingText(40), QStringLiteral("46 ms"));
}

TEST(PingTextTest, TheEstimateFollowsTheTickCount) {
    // From 3 ticks on, the text is 7 × ticks + 52 ms (3 → 73, 10 → 122, 64 → 500). One and two
    // ticks show 37 and 44 ms.
    const std::pair<qint64, const char*> cases[] = {
        {1, "37 ms"}, {2, "44 ms"}, {3, "73 ms"}, {10, "122 ms"}, {64, "500 ms"},
    };
    for (const auto& [ticks, text] : cases) {
        EXPECT_EQ(tcpPingText(ticks), QString::fromLatin1(text)) << ticks;
    }
}

TEST(PingTextTest, TicksAreSixtyFourthsOfASecondCountedFromOne) {
    // One tick is 15,625,000 ns, a 64th of a second. The count is 1 plus the whole ticks passed,
    // so 15,624,999 ns is still tick 1 and 1000 ms is 65. A negative time counts as 1.
    const std::pair<nanoseconds, qint64> cases[] = {
        {nanoseconds(0), 1},
        {nanoseconds(15'624'999), 1},
        {nanoseconds(15'625'000), 2},
        {milliseconds(1000), 65},
        {nanoseconds(-5), 1},
        // A month-long wait still counts without overflow.
        {std::chrono::hours(24 * 31), 1 + 64LL * 3600 * 24 * 31},
    };
    for (const auto& [elapsed, ticks] : cases) {
        EXPECT_EQ(tcpPingTicks(elapsed), ticks) << elapsed.count();
    }
}

// m_now is a fake clock starting at 100 s. The probes read it through the lambda, so a test moves
// time forward just by adding to m_now.
class TcpPingProbesTest : public ::testing::Test {
  protected:
    nanoseconds m_now{std::chrono::seconds(100)};
    TcpPingProbes m_probes{[this] { return m_now; }};
};

TEST_F(TcpPingProbesTest, EachProbeCountsFromItsOwnStart) {
    m_probes.begin(QStringLiteral("50001"));
    m_now += milliseconds(1000);  // the next row's echo times out meanwhile
    m_probes.begin(QStringLiteral("50002"));
    m_now += milliseconds(20);

    // Port 50002 began 20 ms ago, which is one whole tick, so it has 2 ticks and 7 × 2 + 30 = 44
    // ms.
    EXPECT_EQ(m_probes.answer(QStringLiteral("50002")), QStringLiteral("44 ms"));
    // 1020 ms is 65 ticks passed: 1 + 65 = 66 ticks, 7 * 66 + 52.
    EXPECT_EQ(m_probes.answer(QStringLiteral("50001")), QStringLiteral("514 ms"));
    // Each answer removes its probe, so none are left out once both ports have answered.
    EXPECT_EQ(m_probes.outCount(), 0);
}

TEST_F(TcpPingProbesTest, AnEchoNobodyAskedForOrAnsweredTwiceShowsNothing) {
    // An answer for a port that was never begun gives no text.
    EXPECT_EQ(m_probes.answer(QStringLiteral("50001")), std::nullopt);
    m_probes.begin(QStringLiteral("50001"));
    EXPECT_EQ(m_probes.answer(QStringLiteral("50001")), QStringLiteral("37 ms"));
    // The first answer used up the probe, so a second answer on that port gives nothing.
    EXPECT_EQ(m_probes.answer(QStringLiteral("50001")), std::nullopt);
}

TEST_F(TcpPingProbesTest, ANewProbeToTheSamePortStartsOverAndALeaverIsForgotten) {
    m_probes.begin(QStringLiteral("50001"));
    m_now += std::chrono::seconds(10);  // never answered; the next pass probes again
    m_probes.begin(QStringLiteral("50001"));
    // The second begin restarted the port's clock, so the 10 s before it do not count and the
    // answer is the 1-tick 37 ms.
    EXPECT_EQ(m_probes.answer(QStringLiteral("50001")), QStringLiteral("37 ms"));

    m_probes.begin(QStringLiteral("50003"));
    // forget drops a probe without producing any text, so a later echo on that port is ignored.
    m_probes.forget(QStringLiteral("50003"));
    EXPECT_FALSE(m_probes.isOut(QStringLiteral("50003")));
    EXPECT_EQ(m_probes.answer(QStringLiteral("50003")), std::nullopt);
}

}  // namespace
}  // namespace quorvane::testing
