// The built program answers --version and --help by itself and ends, without a window.
#include "core/ProgramTitle.h"

#include "support/TestSupport.h"

#include <QProcess>

namespace quorvane {
namespace {

class ProgramCommandLineTest : public testing::SandboxTest {
  protected:
    struct Run {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
    };
    Run run(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(sandboxPath());
        process.start(QStringLiteral(QUORVANE_BINARY_DIR "/quorvane"), arguments);
        Run result;
        result.finished = process.waitForFinished(60000);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.output = process.readAllStandardOutput();
        return result;
    }
};

TEST_F(ProgramCommandLineTest, VersionAndHelpPrintAndEnd) {
    const Run version = run({QStringLiteral("--version")});
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QByteArray(kProgramTitle) + '\n');

    const Run help = run({QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith("Usage: quorvane")) << help.output.constData();
    EXPECT_TRUE(help.output.contains("-url")) << help.output.constData();
    EXPECT_TRUE(help.output.contains("quorv.cfg")) << help.output.constData();
}

}  // namespace
}  // namespace quorvane
