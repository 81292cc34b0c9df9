// The built program answers --version and --help by itself and ends, without a window; started
// with its windows (offscreen), it signs in to the master server its options or quorv.cfg name.
#include "core/ProgramTitle.h"

#include "support/MasterProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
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
    // The title alone on the first line, then the licence.
    EXPECT_TRUE(version.output.startsWith(QByteArray(kProgramTitle) + '\n'))
        << version.output.constData();
    EXPECT_TRUE(version.output.contains("GPL-3.0-or-later")) << version.output.constData();

    const Run help = run({QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith("Usage: quorvane")) << help.output.constData();
    EXPECT_TRUE(help.output.contains("-url")) << help.output.constData();
    EXPECT_TRUE(help.output.contains("quorv.cfg")) << help.output.constData();
    for (const char* option : {"--master HOST[:PORT]", "--map-repository URL", "[Servers]",
                               "(port 4445 when not given)"}) {
        EXPECT_TRUE(help.output.contains(option)) << option << '\n' << help.output.constData();
    }
}

// The whole program, windows and all, from a folder of its own (it keeps quorv.cfg beside
// itself). A web link makes it connect at start, as a click in a browser would; this link names
// no room, so nothing is joined after the sign-in.
class RealProgram {
  public:
    RealProgram(const QString& folder, const QByteArray& configuration,
                const QStringList& arguments) {
        QDir().mkpath(folder);
        const QString copy = QDir(folder).filePath(QStringLiteral("quorvane"));
        QFile::copy(QStringLiteral(QUORVANE_BINARY_DIR "/quorvane"), copy);
        QFile config(QDir(folder).filePath(QStringLiteral("quorv.cfg")));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(configuration);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The URL-scheme registration writes into the user's folders: keep it in the test's.
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(
            copy, arguments + QStringList{QStringLiteral("-url"), QStringLiteral("quorvex://")});
    }
    ~RealProgram() {
        m_process.terminate();  // our own child, by its handle
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }

  private:
    QProcess m_process;
};

TEST_F(ProgramCommandLineTest, SignsInToTheMasterNamedByItsOptionOrByQuorvCfg) {
    // The router is not looked for: the test machine's network is none of the test's business.
    const QByteArray noUpnp = "[UPnP]\nUPnP Checkbox=0\n";
    // A master on another loopback address and a port of its own: neither is built in.
    testing::MasterProcess master;
    ASSERT_TRUE(master.start(QStringLiteral("127.0.0.2")));
    const QString address = QStringLiteral("127.0.0.2:%1").arg(master.port());
    // Nothing listens there: a choice that lost to a stronger one would show as no sign-in.
    const QByteArray nowhere = "127.0.0.3:9";

    const struct {
        const char* name;
        QByteArray configuration;
        QStringList arguments;
    } cases[] = {
        {"option over key",
         noUpnp + "[Servers]\nMaster Server=" + nowhere + "\n",
         {QStringLiteral("--master"), address}},
        {"key", noUpnp + "[Servers]\nMaster Server=" + address.toLatin1() + "\n", {}},
        {"key after a refused option",
         noUpnp + "[Servers]\nMaster Server=" + address.toLatin1() + "\n",
         {QStringLiteral("--master=") + address + QStringLiteral("0000")}},
    };
    for (const auto& c : cases) {
        const int signInsBefore = master.output().count(QStringLiteral("signed in: "));
        RealProgram program(sandboxPath(QString::fromLatin1(c.name).replace(u' ', u'-')),
                            c.configuration, c.arguments);
        EXPECT_TRUE(testing::waitUntil(
            [&] { return master.output().count(QStringLiteral("signed in: ")) > signInsBefore; },
            std::chrono::seconds(30)))
            << c.name << "\nmaster:\n"
            << master.output().toStdString() << "program:\n"
            << program.output().toStdString();
    }
}

}  // namespace
}  // namespace quorvane
