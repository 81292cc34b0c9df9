/*
 * Tests ConfigStore, a file of "[section]" headers and key=value lines, against a fresh quorv.cfg
 * in each test's sandbox. Reading falls back to the given default and never creates the file.
 * Names match whatever their case, booleans are read as integers, and a write keeps every other
 * key and section. Values that hold a line break are refused, and a write fails when the folder is
 * missing. Forked processes check that a killed writer never leaves a torn file and that
 * concurrent writers keep each other's keys, which rests on the file being replaced whole under a
 * lock.
 */
#include "core/ConfigStore.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace quorvane {
namespace {

class ConfigStoreTest : public testing::SandboxTest {
  protected:
    // Each call builds a new store on the same sandbox path, so two stores made by it see one and
    // the same file.
    ConfigStore store() const { return ConfigStore(sandboxPath(QStringLiteral("quorv.cfg"))); }
};

TEST_F(ConfigStoreTest, AbsentFileReadsDefaultsAndFirstWriteCreatesIt) {
    ConfigStore config = store();
    EXPECT_FALSE(config.exists());
    EXPECT_EQ(config.readText(QStringLiteral("Nicknames"), QStringLiteral("Launcher Nickname"),
                              QStringLiteral("Build-game player")),
              QStringLiteral("Build-game player"));
    EXPECT_TRUE(config.readBool(QStringLiteral("UPnP"), QStringLiteral("UPnP Checkbox"), true));
    EXPECT_FALSE(config.exists());  // reading never creates the file

    ASSERT_TRUE(config.writeText(QStringLiteral("Configured Ports"), QStringLiteral("UDPPort"),
                                 QStringLiteral("23513")));
    EXPECT_TRUE(config.exists());
    // The first write produces exactly one section header, one key=value line and a trailing
    // newline, and nothing else.
    EXPECT_EQ(readFile(QStringLiteral("quorv.cfg")),
              QByteArray("[Configured Ports]\nUDPPort=23513\n"));
}

TEST_F(ConfigStoreTest, SectionAndKeyNamesMatchWhateverTheirCase) {
    ConfigStore config = store();
    ASSERT_TRUE(config.writeText(QStringLiteral("GamePath"), QStringLiteral("nBlood Path"),
                                 QStringLiteral("/games/nblood")));
    EXPECT_EQ(config.readText(QStringLiteral("gamepath"), QStringLiteral("NBlood Path")),
              QStringLiteral("/games/nblood"));
    // Writing under the other spelling replaces the same key instead of adding a second one.
    ASSERT_TRUE(config.writeText(QStringLiteral("GAMEPATH"), QStringLiteral("NBlood Path"),
                                 QStringLiteral("/opt/nblood")));
    EXPECT_EQ(config.readText(QStringLiteral("GamePath"), QStringLiteral("nBlood Path")),
              QStringLiteral("/opt/nblood"));
    // Lowercasing the whole file before counting proves that only one line holds the key,
    // whichever spelling wrote it last.
    EXPECT_EQ(readFile(QStringLiteral("quorv.cfg")).toLower().count("nblood path"), 1);
}

// Traced through the table: "1", "7" and "-2" read true and "0" reads false, as any integer is
// true unless it is zero. "D", which is no integer, and a missing key both give back the default,
// true or false alike.
TEST_F(ConfigStoreTest, BooleansFollowTheIntegerRule) {
    writeFile(QStringLiteral("quorv.cfg"), "[GamePath]\nA=1\nB=0\nC=7\nD=x\nE=\nF=-2\n");
    ConfigStore config = store();
    const QString section = QStringLiteral("GamePath");
    struct Case {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"A", false, true}, {"B", true, false},     {"C", false, true},
        {"D", true, true},  {"D", false, false},    {"E", true, true},
        {"F", false, true}, {"Absent", true, true}, {"Absent", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(config.readBool(section, QString::fromLatin1(c.key), c.defaultValue), c.expected)
            << c.key << " default " << c.defaultValue;
    }
    // writeBool stores the text "0" or "1", as the readText checks below show.
    ASSERT_TRUE(config.writeBool(section, QStringLiteral("A"), false));
    ASSERT_TRUE(config.writeBool(section, QStringLiteral("B"), true));
    EXPECT_EQ(config.readText(section, QStringLiteral("A")), QStringLiteral("0"));
    EXPECT_EQ(config.readText(section, QStringLiteral("B")), QStringLiteral("1"));
}

TEST_F(ConfigStoreTest, WriteKeepsEveryOtherKeyAndSection) {
    // Written by hand with blanks around "="; the next write stores every key as key=value.
    writeFile(QStringLiteral("quorv.cfg"),
              "[Window Size]\nMain height = 600\nMain width= 800\n\n[Unknown]\nExtra =kept\n");
    ConfigStore config = store();
    ASSERT_TRUE(config.writeText(QStringLiteral("Window Size"), QStringLiteral("Main height"),
                                 QStringLiteral("700")));
    ASSERT_TRUE(config.writeText(QStringLiteral("Usermaps Directorys"),
                                 QStringLiteral("Duke3d Usermaps Path"), QStringLiteral("/maps")));
    EXPECT_EQ(config.readText(QStringLiteral("Window Size"), QStringLiteral("Main height")),
              QStringLiteral("700"));
    EXPECT_EQ(config.readText(QStringLiteral("Window Size"), QStringLiteral("Main width")),
              QStringLiteral("800"));
    EXPECT_EQ(config.readText(QStringLiteral("Unknown"), QStringLiteral("Extra")),
              QStringLiteral("kept"));
    EXPECT_EQ(config.readText(QStringLiteral("Usermaps Directorys"),
                              QStringLiteral("Duke3d Usermaps Path")),
              QStringLiteral("/maps"));
    // The expected bytes keep the existing sections in their old order and add the new section at
    // the end. The spaces around "=" are gone, and each section after the first follows two empty
    // lines.
    EXPECT_EQ(readFile(QStringLiteral("quorv.cfg")),
              QByteArray("[Window Size]\nMain height=700\nMain width=800\n\n\n[Unknown]\n"
                         "Extra=kept\n\n\n[Usermaps Directorys]\nDuke3d Usermaps Path=/maps\n"));
}

TEST_F(ConfigStoreTest, ValuesThatWouldSplitALineAreRefused) {
    ConfigStore config = store();
    ASSERT_TRUE(config.writeText(QStringLiteral("Nicknames"), QStringLiteral("Launcher Nickname"),
                                 QStringLiteral("alice")));
    // Each value holds "\n" or "\r" and is refused. A value such as "x\nUDPPort=1" would otherwise
    // add a second key, so the old value and the missing UDPPort key are both checked afterwards.
    for (const QString& bad :
         {QStringLiteral("x\nUDPPort=1"), QStringLiteral("x\r"), QStringLiteral("\r\n")}) {
        EXPECT_FALSE(config.writeText(QStringLiteral("Nicknames"),
                                      QStringLiteral("Launcher Nickname"), bad));
    }
    EXPECT_EQ(config.readText(QStringLiteral("Nicknames"), QStringLiteral("Launcher Nickname")),
              QStringLiteral("alice"));
    EXPECT_EQ(config.readText(QStringLiteral("Nicknames"), QStringLiteral("UDPPort"),
                              QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST_F(ConfigStoreTest, WriteFailsWhenTheFolderCannotBeWritten) {
    // The parent folder does not exist; writeText reports failure instead of creating it.
    ConfigStore config(sandboxPath(QStringLiteral("missing-folder/quorv.cfg")));
    EXPECT_FALSE(config.writeText(QStringLiteral("Window Size"), QStringLiteral("Main height"),
                                  QStringLiteral("1")));
}

TEST_F(ConfigStoreTest, AKilledWriterNeverLeavesATornFile) {
    // A writer killed at random moments while rewriting a large value must leave either the old
    // or the new file whole, and must not keep later writers locked out.
    const QString path = sandboxPath(QStringLiteral("quorv.cfg"));
    // Values of 100000 characters make each rewrite long enough for a kill to land in the middle
    // of one.
    const QString valueA(100000, QLatin1Char('A'));
    const QString valueB(100000, QLatin1Char('B'));
    ConfigStore config(path);
    ASSERT_TRUE(
        config.writeText(QStringLiteral("Keep"), QStringLiteral("Me"), QStringLiteral("yes")));
    ASSERT_TRUE(config.writeText(QStringLiteral("Big"), QStringLiteral("Value"), valueA));

    for (int round = 0; round < 12; ++round) {
        // The child rewrites the value forever, alternating B and A, until SIGKILL stops it; no
        // cleanup or unlock runs in the child.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ConfigStore writer(path);
            for (int i = 0;; ++i) {
                (void)writer.writeText(QStringLiteral("Big"), QStringLiteral("Value"),
                                       i % 2 == 0 ? valueB : valueA);
            }
        }
        // The wait grows by 1.7 ms each round, from 3 ms in round 0 to 21.7 ms in round 11, so the
        // kills fall at different points of a write.
        usleep(static_cast<useconds_t>(3000 + round * 1700));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        // After waitpid the writer is gone. The big value must be one of the two whole values, and
        // the unrelated key must be untouched.
        const QString value = config.readText(QStringLiteral("Big"), QStringLiteral("Value"));
        EXPECT_TRUE(value == valueA || value == valueB)
            << "round " << round << ": length " << value.size();
        EXPECT_EQ(config.readText(QStringLiteral("Keep"), QStringLiteral("Me")),
                  QStringLiteral("yes"));
    }
    // The dead writer's lock is recognised as stale.
    EXPECT_TRUE(
        config.writeText(QStringLiteral("Keep"), QStringLiteral("Me"), QStringLiteral("still")));
}

TEST_F(ConfigStoreTest, ConcurrentWritersNeverLoseEachOthersKeys) {
    // Each write is load-change-save; without the lock two copies of the program would each save
    // a file missing the other's latest key.
    const QString path = sandboxPath(QStringLiteral("quorv.cfg"));
    constexpr int kKeysEach = 40;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 3; ++writer) {
        // Three forked writers each write 40 keys into a section of their own at the same time. A
        // child exits with 0 only if every one of its writes returned true, and _exit skips the
        // test framework's exit handlers in the child.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ConfigStore config(path);
            bool allWritten = true;
            for (int i = 0; i < kKeysEach; ++i) {
                allWritten &= config.writeText(QStringLiteral("Writer %1").arg(writer),
                                               QStringLiteral("Key %1").arg(i), QString::number(i));
            }
            _exit(allWritten ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // Each writer must have exited normally and reported that all its writes succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ConfigStore config(path);
    // All 3 × 40 = 120 keys must be in the final file, each with its own number as its value.
    for (int writer = 0; writer < 3; ++writer) {
        for (int i = 0; i < kKeysEach; ++i) {
            EXPECT_EQ(config.readText(QStringLiteral("Writer %1").arg(writer),
                                      QStringLiteral("Key %1").arg(i)),
                      QString::number(i))
                << writer << "/" << i;
        }
    }
}

}  // namespace
}  // namespace quorvane
