// One copy of the program per user: a later copy hands its command line to the running one
// and ends without showing a window or signing in; the running copy joins the linked room and
// comes to the front. What a stranger writes to the socket is bounded.
#include "shell/RunningCopy.h"

#include "support/FakeMasterPrograms.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

namespace quorvane {
namespace {

QString uniqueName() {
    return QStringLiteral("quorvane-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

class RunningCopyTest : public testing::FakeMasterProgramsTest {
  protected:
    // A copy of the program in a folder of its own, answering under m_name.
    std::unique_ptr<Program> makeCopy(const QString& folder, QStringList arguments = {}) {
        QDir().mkpath(sandboxPath(folder));
        ProgramOptions options{
            sandboxPath(folder + QStringLiteral("/quorv.cfg")), {}, std::move(arguments)};
        auto program = std::make_unique<Program>(options, lobbyOptions(folder), m_dialogs);
        program->lobby().nickname().setText(QStringLiteral("alice"));
        return program;
    }

    QString m_name = uniqueName();
};

TEST_F(RunningCopyTest, ALaterCopyHandsItsLinkToTheRunningOneAndEnds) {
    auto running = makeCopy(QStringLiteral("first"));
    ASSERT_TRUE(running->start(m_name));
    QSignalSpy toFront(&running->mainWindow(), &WindowLogic::focusRequested);

    auto later = makeCopy(QStringLiteral("second"),
                          {QStringLiteral("-url"), QStringLiteral("quorvex://4.3.2.1:8700")});
    EXPECT_FALSE(later->start(m_name));
    EXPECT_FALSE(later->mainWindow().isShown());

    ASSERT_TRUE(testing::waitUntil([&] { return running->roomWindow().isShown(); }));
    EXPECT_EQ(running->roomWindow().joinTarget().hostAddress, QStringLiteral("4.3.2.1"));
    EXPECT_EQ(running->roomWindow().joinTarget().roomPort, QStringLiteral("8700"));
    EXPECT_GE(toFront.count(), 1);
    EXPECT_EQ(m_master.connectionCount(), 1);  // signed in once, by the running copy

    // Started again without a link, a copy only brings the running one to the front.
    const qsizetype before = toFront.count();
    EXPECT_FALSE(makeCopy(QStringLiteral("third"))->start(m_name));
    ASSERT_TRUE(testing::waitUntil([&] { return toFront.count() > before; }));
    EXPECT_EQ(m_master.connectionCount(), 1);
}

TEST_F(RunningCopyTest, ACopyStartsWhenNoneRuns) {
    auto first = makeCopy(QStringLiteral("first"));
    ASSERT_TRUE(first->start(m_name));
    first.reset();  // the running copy ends
    auto next = makeCopy(QStringLiteral("next"));
    EXPECT_TRUE(next->start(m_name));
    EXPECT_TRUE(next->mainWindow().isShown());
}

TEST(RunningCopySocketTest, WhatAStrangerFloodsTheSocketWithIsDropped) {
    RunningCopy copy(uniqueName());
    ASSERT_TRUE(copy.listen());
    QSignalSpy received(&copy, &RunningCopy::argumentsReceived);
    QLocalSocket stranger;
    stranger.connectToServer(copy.serverName());
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write(QByteArray(RunningCopy::kMaxHandOverBytes * 4, 'x'));
    // The copy hangs up on it, and nothing reaches the program.
    EXPECT_TRUE(testing::waitUntil([&] {
        stranger.waitForBytesWritten(10);
        return stranger.state() == QLocalSocket::UnconnectedState;
    }));
    testing::pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(received.count(), 0);
}

}  // namespace
}  // namespace quorvane
