// Echo passes over a list of rows: one row after the other, time-outs reported as such, the
// pass ending at a row that cannot be sent, and never two passes at once.
#include "location/EchoPass.h"
#include "support/TestSupport.h"

#include <vector>

namespace quorvane::testing {
namespace {

using Kind = platform::IcmpEcho::SocketKind;

// Holds the arguments of one measured signal. An empty milliseconds means that row timed out.
struct Measured {
    int position;
    QString address;
    std::optional<qint64> milliseconds;
};

// Records every measured and finished signal in arrival order. The pass is the connection context,
// so the lambdas are dropped when the pass goes away.
class EchoPassRecorder {
  public:
    explicit EchoPassRecorder(EchoPass& pass) {
        QObject::connect(
            &pass, &EchoPass::measured, &pass,
            [this](int position, const QString& address, std::optional<qint64> milliseconds) {
                rows.push_back({position, address, milliseconds});
            });
        QObject::connect(&pass, &EchoPass::finished, &pass,
                         [this](bool complete) { endings.push_back(complete); });
    }
    // True once finished has arrived, polling for at most 30 s.
    bool waitForEnd() {
        return waitUntil([this] { return !endings.empty(); }, std::chrono::seconds(30));
    }
    std::vector<Measured> rows;
    // One entry per finished signal: true when the pass went through every row, false when it
    // stopped early.
    std::vector<bool> endings;
};

TEST(EchoPassTest, WithoutASocketEveryRowTimesOutAndThePassCompletes) {
    // An empty list of socket kinds leaves the pass with no socket to send on, so every row is
    // reported as a time-out without any echo being sent.
    EchoPass pass(QList<Kind>{});
    EchoPassRecorder recorder(pass);
    const QStringList rows{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                           QStringLiteral("10.0.0.7")};
    // A host name is accepted as a row just like an address.
    ASSERT_TRUE(pass.start(rows));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_EQ(recorder.rows.size(), 3u);
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(recorder.rows[position].position, position);
        EXPECT_EQ(recorder.rows[position].address, rows[position]);
        EXPECT_EQ(recorder.rows[position].milliseconds, std::nullopt);
    }
    // A pass made only of time-outs still counts as complete.
    EXPECT_EQ(recorder.endings, std::vector<bool>{true});
    EXPECT_FALSE(pass.isRunning());
}

TEST(EchoPassTest, ARowThatCannotBeSentEndsThePassThere) {
    EchoPass pass(QList<Kind>{});
    EchoPassRecorder recorder(pass);
    // The blank middle row cannot be sent. Only row 0 is reported: the blank row gets no measured
    // signal, the third row is never reached, and finished carries false.
    ASSERT_TRUE(pass.start(
        {QStringLiteral("127.0.0.1"), QStringLiteral(" "), QStringLiteral("127.0.0.1")}));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_EQ(recorder.rows.size(), 1u);
    EXPECT_EQ(recorder.rows[0].position, 0);
    EXPECT_EQ(recorder.endings, std::vector<bool>{false});
}

TEST(EchoPassTest, NoSecondPassWhileOneRunsAndAnEmptyListEndsAtOnce) {
    EchoPass pass(QList<Kind>{});
    EchoPassRecorder recorder(pass);
    ASSERT_TRUE(pass.start({QStringLiteral("127.0.0.1")}));
    // A start while a pass runs is refused. The row count of 1 below shows that its two rows were
    // not queued for later either.
    EXPECT_FALSE(pass.start({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.rows.size(), 1u);

    // Clearing the endings lets the next wait see only the second pass's finished signal.
    recorder.endings.clear();
    // An empty list still starts, then finishes as complete at once without reporting a row.
    ASSERT_TRUE(pass.start({}));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endings, std::vector<bool>{true});
    EXPECT_EQ(recorder.rows.size(), 1u);
}

TEST(EchoPassTest, ACancelledPassReportsNothingMore) {
    EchoPass pass(QList<Kind>{});
    EchoPassRecorder recorder(pass);
    // Cancelling from the first row's report, as a closing window would.
    QObject::connect(&pass, &EchoPass::measured, &pass, [&pass] { pass.cancel(); });
    ASSERT_TRUE(pass.start({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    ASSERT_TRUE(waitUntil([&] { return !recorder.rows.empty(); }));
    // Pumping events for 50 ms gives a late measured or finished signal a chance to arrive and
    // fail the checks below.
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder.rows.size(), 1u);
    EXPECT_TRUE(recorder.endings.empty());
    EXPECT_FALSE(pass.isRunning());
    // A cancelled pass is idle again and accepts a new start.
    EXPECT_TRUE(pass.start({QStringLiteral("127.0.0.1")}));
}

TEST(EchoPassTest, LoopbackRowsAreMeasuredInOrder) {
    // The default constructor tries the platform's real ICMP socket kinds, so this test depends on
    // the machine and skips when none can be opened.
    EchoPass pass;
    if (pass.echo().socketKind() == Kind::None) {
        GTEST_SKIP() << "no ICMP socket here: " << pass.echo().socketProblem().toStdString();
    }
    EchoPassRecorder recorder(pass);
    ASSERT_TRUE(pass.start({QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_EQ(recorder.rows.size(), 2u);
    for (int position = 0; position < 2; ++position) {
        EXPECT_EQ(recorder.rows[position].position, position);
        ASSERT_TRUE(recorder.rows[position].milliseconds.has_value());
        // Loopback echoes are expected back well within a second.
        EXPECT_LT(*recorder.rows[position].milliseconds, 1000);
    }
    EXPECT_EQ(recorder.endings, std::vector<bool>{true});
}

}  // namespace
}  // namespace quorvane::testing
