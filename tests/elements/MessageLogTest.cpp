/*
 * Tests MessageLog. appended is emitted for each line at once, while batched reaches views at most
 * once a frame, carrying how many of the oldest lines to drop and which lines to add. flush()
 * hands over a pending batch at once, and reset() replaces the lines and emits wasReset.
 * BatchRecorder plays a view by applying each batch to its own copy of the lines, so a test can
 * compare that copy with lines() at any time.
 */
#include "elements/MessageLog.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::pumpEvents;
using testing::waitUntil;

// What a view learns from the log's batches, and when.
struct BatchRecorder {
    // The copy starts from the log's current lines. Each batch removes the oldest dropped lines,
    // which must not exceed what the copy holds, then appends the added lines and notes the
    // elapsed time.
    explicit BatchRecorder(MessageLog& log) : shown(log.lines()) {
        clock.start();
        QObject::connect(&log, &MessageLog::batched,
                         [this](qsizetype dropped, const QStringList& added) {
                             EXPECT_LE(dropped, shown.size());
                             shown.remove(0, dropped);
                             shown += added;
                             times.push_back(clock.elapsed());
                         });
        QObject::connect(&log, &MessageLog::wasReset, [this, &log] { shown = log.lines(); });
    }
    QStringList shown;
    std::vector<qint64> times;
    QElapsedTimer clock;
};

// Builds the numbers from from up to, but not including, to, each followed by text: numbered(0, 3)
// gives "0", "1", "2".
QStringList numbered(int from, int to, const QString& text = {}) {
    QStringList lines;
    for (int i = from; i < to; ++i) {
        lines.append(QString::number(i) + text);
    }
    return lines;
}

TEST(MessageLogTest, LinesOfOneTurnReachTheViewsAsOneBatchInOrder) {
    MessageLog log({QStringLiteral("first")});
    BatchRecorder view(log);
    QStringList appended;
    QObject::connect(&log, &MessageLog::appended,
                     [&appended](const QString& line) { appended.append(line); });
    for (const QString& line : numbered(0, 50)) {
        log.append(line);
    }
    // Logic sees every line at once; views wait for the end of the turn.
    EXPECT_EQ(appended, numbered(0, 50));
    EXPECT_EQ(log.lastLine(), "49");
    // No batch has arrived yet, because none is sent before the event loop runs.
    EXPECT_TRUE(view.times.empty());
    ASSERT_TRUE(waitUntil([&] { return !view.times.empty(); }));
    EXPECT_EQ(view.times.size(), 1u);
    EXPECT_EQ(view.shown, QStringList{"first"} + numbered(0, 50));

    // flush() hands over what waits at once, and nothing twice.
    log.append(QStringLiteral("now"));
    log.flush();
    EXPECT_EQ(view.shown.last(), "now");
    // Three more frames bring no third batch, so the flush left nothing behind for the timer to
    // send again.
    pumpEvents(3 * MessageLog::kFrame);
    EXPECT_EQ(view.times.size(), 2u);
    EXPECT_EQ(view.shown, log.lines());
}

TEST(MessageLogTest, AFloodIsBatchedAtMostOnceAFrame) {
    MessageLog log;
    BatchRecorder view(log);
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    // Appends lines for 300 ms with a 1 ms event pump after each, far faster than one frame.
    while (clock.elapsed() < 300) {
        log.append(QString::number(sent++));
        pumpEvents(1ms);
    }
    ASSERT_TRUE(waitUntil([&] { return view.shown == log.lines(); }));
    ASSERT_GT(sent, 100);
    // However many lines came, the views were told about once a frame, never oftener.
    EXPECT_LE(view.times.size(), 300 / MessageLog::kFrame.count() + 2);
    for (std::size_t i = 1; i < view.times.size(); ++i) {
        EXPECT_GE(view.times[i] - view.times[i - 1], MessageLog::kFrame.count() - 1) << i;
    }
}

TEST(MessageLogTest, BatchesFollowTheOldestLinesGoing) {
    struct Case {
        const char* name;
        int lines;
        int textLength;
        int perTurn;  // lines appended between two batches
    };
    const Case cases[] = {
        {"short lines, one a turn", 5000, 10, 1},
        {"short lines, many a turn", 8000, 10, 700},
        {"long lines, one a turn", 300, 16000, 1},
        // More than the log keeps between two batches: the view never sees the first ones.
        {"long lines, more than the log holds at once", 300, 16000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog log(numbered(0, 3));
        BatchRecorder view(log);
        const QString text(c.textLength, u'x');
        for (int i = 0; i < c.lines; ++i) {
            log.append(QString::number(i) + text);
            // With perTurn 1, every line is flushed. With 700, a flush follows every 700th line,
            // and the final flush sends the last 300 of the 8000.
            if ((i + 1) % c.perTurn == 0) {
                log.flush();
                ASSERT_EQ(view.shown, log.lines()) << i;
            }
        }
        log.flush();
        EXPECT_EQ(view.shown, log.lines());
        // Trimming keeps the log within kMaxLines, yet the newest line is always the last one
        // appended.
        EXPECT_LE(log.lines().size(), MessageLog::kMaxLines);
        EXPECT_EQ(log.lastLine(), QString::number(c.lines - 1) + text);
    }
}

TEST(MessageLogTest, AResetReplacesWhatWaitsForABatch) {
    MessageLog log(numbered(0, 2));
    BatchRecorder view(log);
    log.append(QStringLiteral("old room"));
    // wasReset is handled at once, so the copy becomes just "new room"; the pending "old room" is
    // never sent in a later batch.
    log.reset({QStringLiteral("new room")});
    EXPECT_EQ(view.shown, QStringList{"new room"});
    log.append(QStringLiteral("hello"));
    ASSERT_TRUE(waitUntil([&] { return view.shown.size() == 2; }));
    EXPECT_EQ(view.shown, (QStringList{"new room", "hello"}));
    // Extra frames bring nothing more, so the copy still matches the log.
    pumpEvents(3 * MessageLog::kFrame);
    EXPECT_EQ(view.shown, log.lines());
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// times() runs parallel to lines(). Appending kMaxLines + 10 lines forces trims, and the two lists
// must keep the same size after each append. Times run from oldest to newest, and a reset gives
// one time to each new line.
TEST(MessageLogTimesTest, EachLineKeepsTheTimeItCameThroughTrims) {
    MessageLog log;
    for (qsizetype i = 0; i < MessageLog::kMaxLines + 10; ++i) {
        log.append(QString::number(i));
        EXPECT_EQ(log.times().size(), log.lines().size());
    }
    EXPECT_LE(log.times().first(), log.times().last());
    EXPECT_TRUE(log.times().last().isValid());
    log.reset({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(log.times().size(), 2);
}

}  // namespace
}  // namespace quorvane
