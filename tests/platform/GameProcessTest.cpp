// Starting a game: arguments, working folder, the files it finds, its end learnt from the event
// loop, a game that outlives whoever started it, Windows builds through wine, refused starts.
#include "fakes/FakeGameRecord.h"
#include "platform/GameProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// Gives each test an empty game folder in the sandbox, plus fixed paths for the record the fake
// game writes and for the release file it waits on.
class GameProcessTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        QDir(sandboxPath()).mkpath(QStringLiteral("game"));
    }
    QString gameFolder() const { return sandboxPath(QStringLiteral("game")); }
    QString recordPath() const { return sandboxPath(QStringLiteral("record.txt")); }
    QString holdPath() const { return sandboxPath(QStringLiteral("release")); }
    // Writing the empty release file lets a held fake game go on to its end.
    void release() { writeFile(QStringLiteral("release"), {}); }
    // Returns an empty optional if no complete record can be read within 20 s; otherwise the
    // record as last read.
    std::optional<FakeGameRecord> waitForRecord() {
        std::optional<FakeGameRecord> record;
        // The record is read again on each poll, so the lambda both tests for the record and keeps
        // the latest copy.
        waitUntil([&] { return (record = readFakeGameRecord(recordPath())).has_value(); }, 20s);
        return record;
    }
};

TEST_F(GameProcessTest, StartsInTheGameFolderWithTheParametersSplitAtSpaces) {
    // The netlist uses CRLF line ends, and the comparison below checks that its bytes reach the
    // game unchanged.
    writeFile(QStringLiteral("game/netlist.txt"), "interface 10.0.0.2:23514\r\nmode peer\r\n");
    writeFile(QStringLiteral("game/dm.map"), "map");
    // Taken before the start, to prove that starting a game in its own folder leaves this
    // process's working folder where it was.
    const QString ownFolder = QDir::currentPath();
    FakeGameEnvironment environment(recordPath(), holdPath());
    platform::GameProcess game;
    int ends = 0;
    QObject::connect(&game, &platform::GameProcess::finished, [&] { ++ends; });

    // Leading, trailing and doubled spaces must produce no empty arguments: the string splits into
    // the six words checked below.
    const platform::GameStart start = game.start(
        fakeGamePath(), QStringLiteral(" -name RuvovUduvi  /r -renamedemo  -net netlist.txt "),
        gameFolder());
    ASSERT_TRUE(start.started()) << start.failure.toStdString();
    EXPECT_GT(start.processId, 0);
    EXPECT_TRUE(game.isRunning());
    EXPECT_EQ(QDir::currentPath(), ownFolder);

    const std::optional<FakeGameRecord> record = waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments,
              (QStringList{"-name", "RuvovUduvi", "/r", "-renamedemo", "-net", "netlist.txt"}));
    // Both sides are made canonical, so differing spellings of one folder still compare equal.
    EXPECT_EQ(QDir(record->workingFolder).canonicalPath(), QDir(gameFolder()).canonicalPath());
    // The game folder holds only the two files written above, sorted by name; the record and
    // release files live in the sandbox outside it.
    EXPECT_EQ(record->files, (QStringList{"dm.map", "netlist.txt"}));
    EXPECT_EQ(record->netlist, QByteArray("interface 10.0.0.2:23514\r\nmode peer\r\n"));

    // The game runs on until it is let go; the event loop does too.
    pumpEvents(200ms);
    // After 200 ms of events the held game is still running, and finished has not been emitted
    // early.
    EXPECT_TRUE(game.isRunning());
    EXPECT_EQ(ends, 0);
    release();
    // finished must arrive exactly once after the release, and only then does isRunning turn
    // false.
    EXPECT_TRUE(waitUntil([&] { return ends == 1; }, 20s));
    EXPECT_FALSE(game.isRunning());
    EXPECT_TRUE(fakeGameEnded(recordPath()));

    // Once it has ended the next game can start.
    QFile::remove(recordPath());
    // An empty parameter string must give the game no arguments at all, not one empty argument.
    const platform::GameStart again = game.start(fakeGamePath(), QString(), gameFolder());
    ASSERT_TRUE(again.started()) << again.failure.toStdString();
    const std::optional<FakeGameRecord> second = waitForRecord();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->arguments.isEmpty());
    // No second release is written; the file from the first is still in place, and the game is
    // expected to end by itself.
    EXPECT_TRUE(waitUntil([&] { return ends == 2; }, 20s));
}

// The GameProcess is destroyed in the inner scope while its game is still held.
TEST_F(GameProcessTest, TheGameOutlivesItsStarter) {
    FakeGameEnvironment environment(recordPath(), holdPath());
    {
        platform::GameProcess game;
        const platform::GameStart start = game.start(fakeGamePath(), QString(), gameFolder());
        ASSERT_TRUE(start.started()) << start.failure.toStdString();
        ASSERT_TRUE(waitForRecord());
    }
    pumpEvents(100ms);
    // If destroying the starter had ended the game, the end mark would be missing for good; it is
    // also absent before the release.
    EXPECT_FALSE(fakeGameEnded(recordPath()));
    // The game writes its end mark only when it finishes on its own, after the release: a game
    // taken down with its starter never would.
    release();
    EXPECT_TRUE(waitUntil([&] { return fakeGameEnded(recordPath()); }, 20s));
}

// A second start while the first game still runs is refused with a fixed message, and the first
// game goes on.
TEST_F(GameProcessTest, OneGameAtATime) {
    FakeGameEnvironment environment(recordPath(), holdPath());
    platform::GameProcess game;
    ASSERT_TRUE(game.start(fakeGamePath(), QString(), gameFolder()).started());
    const platform::GameStart second = game.start(fakeGamePath(), QString(), gameFolder());
    EXPECT_FALSE(second.started());
    EXPECT_EQ(second.failure, QStringLiteral("A game started from here is still running."));
    release();
    // The held game is released and awaited, so it does not outlive the test.
    EXPECT_TRUE(waitUntil([&] { return !game.isRunning(); }, 20s));
}

// A Windows build on Linux: wine is looked for on the PATH at each start.
class GameThroughWineTest : public GameProcessTest {
  protected:
    // PATH is replaced by the sandbox bin folder alone, so wine can be found only once installWine
    // has written it. The Windows program's file starts with "MZ", the two bytes that open DOS and
    // Windows executables.
    void SetUp() override {
        GameProcessTest::SetUp();
        m_path = qgetenv("PATH");
        QDir(sandboxPath()).mkpath(QStringLiteral("bin"));
        qputenv("PATH", sandboxPath(QStringLiteral("bin")).toUtf8());
        writeFile(QStringLiteral("game/HDUKE.EXE"), "MZ");
    }
    // Restores the PATH saved in SetUp, so later tests find their programs again.
    void TearDown() override { qputenv("PATH", m_path); }
    void installWine() {
        // Runs the fake game in the Windows program's place, handing on every argument.
        const QString wine = writeFile(
            QStringLiteral("bin/wine"),
            QStringLiteral("#!/bin/sh\nexec \"%1\" \"$@\"\n").arg(fakeGamePath()).toUtf8());
        // Only the owner's read, write and execute bits are set; without execute permission the
        // script could not run as wine.
        QFile::setPermissions(wine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

  private:
    QByteArray m_path;
};

TEST_F(GameThroughWineTest, StartsThroughWineWhenItIsInstalled) {
    installWine();
    FakeGameEnvironment environment(recordPath(), QString());
    platform::GameProcess game;
    const QString windowsGame = sandboxPath(QStringLiteral("game/HDUKE.EXE"));
    const platform::GameStart start =
        game.start(windowsGame, QStringLiteral(" -name RuvovUduvi /q8"), gameFolder());
    ASSERT_TRUE(start.started()) << start.failure.toStdString();
    const std::optional<FakeGameRecord> record = waitForRecord();
    ASSERT_TRUE(record);
    // The script hands on every argument it gets, so the record starts with the Windows program's
    // path, showing that it came first in wine's arguments, followed by the split parameters.
    EXPECT_EQ(record->arguments, (QStringList{windowsGame, "-name", "RuvovUduvi", "/q8"}));
    EXPECT_EQ(QDir(record->workingFolder).canonicalPath(), QDir(gameFolder()).canonicalPath());
}

// No wine is installed in this test, so the Windows build case must be refused.
TEST_F(GameThroughWineTest, RefusedStartsSayWhy) {
    writeFile(QStringLiteral("game/notrunnable"), "plain text");
    struct Case {
        const char* name;
        QString executable;
        QString folder;
        QString failure;
    };
    const QString missingFolder = sandboxPath(QStringLiteral("nowhere"));
    // The last case expects only a prefix, since the reason after the colon is the system's own
    // error text; startsWith is used for all cases alike.
    const Case cases[] = {
        {"no executable configured", QString(), gameFolder(),
         QStringLiteral("No game executable is configured.")},
        {"missing executable", sandboxPath(QStringLiteral("game/nblood")), gameFolder(),
         QStringLiteral("The game \"%1\" does not exist.").arg(sandboxPath("game/nblood"))},
        {"missing game folder", fakeGamePath(), missingFolder,
         QStringLiteral("The game folder \"%1\" does not exist.").arg(missingFolder)},
        {"a Windows build without wine", sandboxPath(QStringLiteral("game/HDUKE.EXE")),
         gameFolder(),
         QStringLiteral("\"%1\" is a Windows program: starting it needs wine, and wine was not "
                        "found.")
             .arg(sandboxPath(QStringLiteral("game/HDUKE.EXE")))},
        {"a file that cannot be run", sandboxPath(QStringLiteral("game/notrunnable")), gameFolder(),
         QStringLiteral("Could not start \"%1\": ").arg(sandboxPath("game/notrunnable"))},
    };
    FakeGameEnvironment environment(recordPath(), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh GameProcess for each case, so one refusal cannot affect the next.
        platform::GameProcess game;
        int ends = 0;
        QObject::connect(&game, &platform::GameProcess::finished, [&] { ++ends; });
        const platform::GameStart start = game.start(c.executable, QStringLiteral(" -x"), c.folder);
        EXPECT_FALSE(start.started());
        EXPECT_TRUE(start.failure.startsWith(c.failure)) << start.failure.toStdString();
        EXPECT_FALSE(game.isRunning());
        // Events are pumped, so a finished signal queued for later would be counted; a refused
        // start must emit none.
        pumpEvents(100ms);
        EXPECT_EQ(ends, 0);
    }
}

}  // namespace
}  // namespace quorvane::testing
