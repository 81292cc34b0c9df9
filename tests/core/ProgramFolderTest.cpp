#include "core/ProgramFolder.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane {
namespace {

TEST(ProgramFolderRule, WritableExecutableFolderWinsElseTheUsersFolder) {
    struct Case {
        const char* executableFolder;
        bool writable;
        const char* userFolder;
        const char* expected;
    };
    const Case cases[] = {
        // Unpacked into a folder of its own: files stay beside the executable.
        {"/home/p/quorvane", true, "/home/p/.config/Quorvane", "/home/p/quorvane"},
        // Installed: /usr/bin cannot be written, so the user's folder holds them.
        {"/usr/bin", false, "/home/p/.config/Quorvane", "/home/p/.config/Quorvane"},
        // No user folder known (no home): the executable's folder is all there is.
        {"/usr/bin", false, "", "/usr/bin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseProgramFolder(QString::fromLatin1(c.executableFolder), c.writable,
                                      QString::fromLatin1(c.userFolder)),
                  QString::fromLatin1(c.expected))
            << c.executableFolder << " writable=" << c.writable;
    }
}

class ProgramFolderTest : public testing::SandboxTest {};

TEST_F(ProgramFolderTest, WritableFolderIsKept) {
    EXPECT_EQ(programFolder(sandboxPath()), sandboxPath());
}

TEST_F(ProgramFolderTest, UnwritableFolderTurnsToTheUsersConfigFolderAndCreatesIt) {
    // The test runs as whatever user; a folder that does not exist cannot be written by anyone.
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    ASSERT_FALSE(userFolder.isEmpty());
    QDir(userFolder).removeRecursively();

    EXPECT_EQ(programFolder(sandboxPath(QStringLiteral("missing/bin"))), userFolder);
    EXPECT_TRUE(QFileInfo(userFolder).isDir());
    EXPECT_FALSE(QFileInfo::exists(sandboxPath(QStringLiteral("missing"))));
}

TEST_F(ProgramFolderTest, InstalledLayoutTurnsToTheUsersFolderEvenWhenWritable) {
    // What root sees of /usr/bin: writable, yet a file left there would belong to no package.
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    ASSERT_FALSE(userFolder.isEmpty());
    for (const char* folder :
         {"usr/bin", "usr/share/applications", "unpacked/bin", "unpacked/share/applications"}) {
        ASSERT_TRUE(QDir().mkpath(sandboxPath(QString::fromLatin1(folder))));
    }
    writeFile(QStringLiteral("usr/share/applications/quorvane.desktop"), {});
    writeFile(QStringLiteral("unpacked/share/applications/other.desktop"), {});

    EXPECT_EQ(programFolder(sandboxPath(QStringLiteral("usr/bin"))), userFolder);
    EXPECT_EQ(programFolder(sandboxPath(QStringLiteral("unpacked/bin"))),
              sandboxPath(QStringLiteral("unpacked/bin")));
}

}  // namespace
}  // namespace quorvane
