// The start-up port mapping against a real UPnP gateway: Debian's miniupnpd as the router of a
// small network in namespaces of this test's own, made by router/router.sh beside this file. The
// program's start-up runs in a child process inside the LAN namespace, as an unprivileged user
// where the test binary can be reached by one; the router's own listing is the witness.
#include "core/Timing.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/StartupPortMapping.h"
#include "platform/UpnpPortMapper.h"
#include "shell/Program.h"
#include "support/OwnNetwork.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include <iostream>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// Set for the child: the folder with its configuration file, where it also writes.
constexpr const char* kChildFolderVariable = "QUORVANE_UPNP_CHILD_FOLDER";
// Set for the child: "1" when the success line must be logged, "0" when it must not.
constexpr const char* kChildExpectsVariable = "QUORVANE_UPNP_CHILD_EXPECTS_SUCCESS";

// Brings the router and its network up and takes them down (see the script's header).
const QString kRouterScript = QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/lobby/router/router.sh");
const QString kRootDescription = QStringLiteral("http://10.99.0.1:5000/rootDesc.xml");

// Whether an unprivileged user may run the file: it and every folder above it let others in.
bool othersCanRun(const QString& path) {
    QFileInfo info(path);
    if (!info.permission(QFileDevice::ExeOther | QFileDevice::ReadOther)) {
        return false;
    }
    for (QString folder = info.absolutePath(); folder != QStringLiteral("/");
         folder = QFileInfo(folder).absolutePath()) {
        if (!QFileInfo(folder).permission(QFileDevice::ExeOther)) {
            return false;
        }
    }
    return true;
}

class UpnpGatewayTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        if (qEnvironmentVariableIsSet(kChildFolderVariable)) {
            GTEST_SKIP() << "inside the child";
        }
        if (geteuid() != 0) {
            QUORVANE_SKIP_OUTSIDE_CI << "making network namespaces needs root";
        }
        const CommandRun probe = runCommand(
            {QStringLiteral("unshare"), QStringLiteral("--net"), QStringLiteral("true")});
        if (probe.exitCode != 0) {
            QUORVANE_SKIP_OUTSIDE_CI << "no network namespaces here: "
                                     << probe.output.toStdString();
        }
        // Names of this process's own, so test runs side by side never meet.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("NS_ROUTER"), QStringLiteral("qvr") + suffix);
        m_environment.insert(QStringLiteral("NS_LAN"), QStringLiteral("qvl") + suffix);
        m_environment.insert(QStringLiteral("NS_WAN"), QStringLiteral("qvw") + suffix);
        m_environment.insert(QStringLiteral("UPNP_RUN_DIR"), sandboxPath(QStringLiteral("igd")));
        m_lan = QStringLiteral("qvl") + suffix;
        // The child may be another user: it gets a folder it can write and reach.
        QFile::setPermissions(sandboxPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                 QFileDevice::ExeOther);
        ASSERT_TRUE(QDir(sandboxPath()).mkdir(QStringLiteral("child")));
        QFile::setPermissions(
            sandboxPath(QStringLiteral("child")),
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }

    void TearDown() override {
        if (m_gatewayUp) {
            const CommandRun down = runCommand(
                {QStringLiteral("bash"), kRouterScript, QStringLiteral("down")}, m_environment);
            EXPECT_EQ(down.exitCode, 0) << down.output.toStdString();
        }
    }

    // extIp: what the router reports as its external address; "none" makes it refuse every
    // mapping, as a router behind another NAT does.
    void startGateway(const QString& extIp = QStringLiteral("1.2.3.4")) {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("EXT_IP"), extIp);
        m_gatewayUp = true;  // a failed start undoes itself; a teardown then finds nothing
        const CommandRun up =
            runCommand({QStringLiteral("bash"), kRouterScript, QStringLiteral("up")}, environment);
        ASSERT_EQ(up.exitCode, 0) << up.output.toStdString();
    }

    QStringList inLanNamespace() const {
        return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), m_lan};
    }
    CommandRun inLan(const QStringList& command) { return runCommand(inLanNamespace() + command); }

    // Another machine on the LAN (10.99.0.3) takes the external port first.
    void occupyFromAnotherMachine(quint16 port, const QString& protocol) {
        const QString other = QStringLiteral("10.99.0.3");
        auto ip = [&](const QString& arguments) {
            const CommandRun done =
                runCommand(QStringList{QStringLiteral("ip"), QStringLiteral("-n"), m_lan} +
                           arguments.split(u' '));
            ASSERT_EQ(done.exitCode, 0) << arguments.toStdString() << done.output.toStdString();
        };
        // Its requests must come from its own address: the router maps only to the asker.
        ip(QStringLiteral("addr add 10.99.0.3/24 dev eth0"));
        ip(QStringLiteral("route add 10.99.0.1/32 dev eth0 src 10.99.0.3"));
        const CommandRun added =
            inLan({QStringLiteral("upnpc"), QStringLiteral("-u"), kRootDescription,
                   QStringLiteral("-e"), QStringLiteral("other"), QStringLiteral("-a"), other,
                   QString::number(port), QString::number(port), protocol, QStringLiteral("0")});
        ip(QStringLiteral("route del 10.99.0.1/32 dev eth0 src 10.99.0.3"));
        ip(QStringLiteral("addr del 10.99.0.3/24 dev eth0"));
        ASSERT_TRUE(added.output.contains(QStringLiteral("is redirected to internal 10.99.0.3")))
            << added.output.toStdString();
    }

    // The router's own list: "PROTOCOL external->client:internal 'description'".
    QStringList gatewayMappings() {
        const CommandRun listing = inLan({QStringLiteral("upnpc"), QStringLiteral("-u"),
                                          kRootDescription, QStringLiteral("-l")});
        EXPECT_TRUE(listing.output.contains(QStringLiteral("exPort->inAddr:inPort")))
            << listing.output.toStdString();
        static const QRegularExpression row(
            QStringLiteral(R"(^\s*\d+\s+(TCP|UDP)\s+(\d+)->([\d.]+):(\d+)\s+'([^']*)')"),
            QRegularExpression::MultilineOption);
        QStringList mappings;
        for (auto match = row.globalMatch(listing.output); match.hasNext();) {
            const auto found = match.next();
            mappings << QStringLiteral("%1 %2->%3:%4 '%5'")
                            .arg(found.captured(1), found.captured(2), found.captured(3),
                                 found.captured(4), found.captured(5));
        }
        mappings.sort();
        return mappings;
    }

    // Runs the program's start-up in the child, inside `place` (a command prefix that enters
    // the network), and prints the child's own measure of the mapping step's time.
    void runStartupIn(const QStringList& place, const QByteArray& configuration,
                      bool expectSuccess) {
        const QString folder = sandboxPath(QStringLiteral("child"));
        writeFile(QStringLiteral("child/quorv.cfg"), configuration);
        QFile::setPermissions(folder + QStringLiteral("/quorv.cfg"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther);
        QStringList command = place;
        const QString binary = QCoreApplication::applicationFilePath();
        if (othersCanRun(binary)) {
            command << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
                    << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups");
        } else {
            std::cout << "note: " << binary.toStdString()
                      << " is out of an unprivileged user's reach; the child runs as root\n";
        }
        command << binary << QStringLiteral("--gtest_filter=UpnpGatewayChild.*")
                << QStringLiteral("--gtest_also_run_disabled_tests");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildFolderVariable), folder);
        environment.insert(QString::fromLatin1(kChildExpectsVariable),
                           expectSuccess ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("HOME"), folder);
        const CommandRun child = runCommand(command, environment, 90s);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
            << child.output.toStdString();
        static const QRegularExpression timeLine(QStringLiteral("mapping step: [^\n]*"));
        std::cout << timeLine.match(child.output).captured(0).toStdString() << '\n';
    }

    QProcessEnvironment m_environment;
    QString m_lan;
    bool m_gatewayUp = false;
};

const QByteArray kTickedWithPorts =
    "[UPnP]\nUPnP Checkbox=1\n[Configured Ports]\nUDPPort=23613\nTCPPort=8601\n";

TEST_F(UpnpGatewayTest, TheRouterListsAllThreeMappingsAndTheLineIsLogged) {
    ASSERT_NO_FATAL_FAILURE(startGateway());
    runStartupIn(inLanNamespace(), kTickedWithPorts, true);
    EXPECT_EQ(gatewayMappings(),
              (QStringList{"TCP 27020->10.99.0.2:27020 'Form1'", "TCP 8601->10.99.0.2:8601 'Form1'",
                           "UDP 23613->10.99.0.2:23613 'Form1'"}));
}

TEST_F(UpnpGatewayTest, ARefusedSecondMappingEndsTheStepSilently) {
    ASSERT_NO_FATAL_FAILURE(startGateway());
    ASSERT_NO_FATAL_FAILURE(occupyFromAnotherMachine(23613, QStringLiteral("UDP")));
    runStartupIn(inLanNamespace(), kTickedWithPorts, false);
    // The room port was mapped; the game port stays the other machine's; 27020 was never asked.
    EXPECT_EQ(gatewayMappings(), (QStringList{"TCP 8601->10.99.0.2:8601 'Form1'",
                                              "UDP 23613->10.99.0.3:23613 'other'"}));
}

TEST_F(UpnpGatewayTest, ARouterBehindAnotherNatRefusesTheFirstAndNothingIsLogged) {
    ASSERT_NO_FATAL_FAILURE(startGateway(QStringLiteral("none")));
    runStartupIn(inLanNamespace(), kTickedWithPorts, false);
    EXPECT_EQ(gatewayMappings(), QStringList());
}

TEST_F(UpnpGatewayTest, WithoutAGatewayTheStartUpGoesOn) {
    // A network of its own with an address and a default route, and nothing on it that answers.
    const QString setUp = QStringLiteral(
        "ip link set lo up && ip link add eth0 type veth peer name eth1 && "
        "ip addr add 10.99.0.2/24 dev eth0 && ip link set eth0 up && ip link set eth1 up && "
        "ip route add default via 10.99.0.1 && exec \"$@\"");
    runStartupIn({QStringLiteral("unshare"), QStringLiteral("--net"), QStringLiteral("sh"),
                  QStringLiteral("-c"), setUp, QStringLiteral("sh")},
                 kTickedWithPorts, false);
}

// Run only as the child of the tests above: the program's start-up with the real mapper, up to
// the start-up tasks, which must begin only after the mapping step has ended.
TEST(UpnpGatewayChild, DISABLED_StartUp) {
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty()) << "run by UpnpGatewayTest only";
    const bool expectSuccess = qEnvironmentVariable(kChildExpectsVariable) == QStringLiteral("1");
    // Only the start-up tasks' own waits are shortened; the router is asked at the real pace.
    timing::setTimeScaleForTests(0.01);
    platform::UpnpPortMapper router;
    ProgramOptions options{folder + QStringLiteral("/quorv.cfg"), {}, {}, &router};
    LobbyOptions lobby;
    lobby.executablePath = QStringLiteral("/opt/quorvane/quorvane");
    lobby.applicationsFolder = folder + QStringLiteral("/applications");
    lobby.mimeAppsPath = folder + QStringLiteral("/mimeapps.list");
    ScriptedDialogs dialogs;
    Program program(options, lobby, dialogs);

    QElapsedTimer clock;
    qint64 mappingMs = -1;
    bool registeredBeforeTheEnd = false;
    QObject::connect(&program.startupPortMapping(), &StartupPortMapping::ended, [&] {
        mappingMs = clock.elapsed();
        registeredBeforeTheEnd = QFile::exists(lobby.mimeAppsPath);
    });
    clock.start();
    program.start();
    const qint64 startReturnedMs = clock.elapsed();
    ASSERT_TRUE(
        waitUntil([&] { return mappingMs >= 0 && QFile::exists(lobby.mimeAppsPath); }, 60s));
    EXPECT_FALSE(registeredBeforeTheEnd);
    const QStringList log = program.lobby().log().lines();
    EXPECT_EQ(log.contains(QString::fromLatin1(StartupPortMapping::kSuccessLine)), expectSuccess)
        << log.join(u'\n').toStdString();
    std::cout << "mapping step: " << mappingMs
              << " ms from start to its end (start() returned after " << startReturnedMs
              << " ms; user " << geteuid() << ")" << std::endl;
}

}  // namespace
}  // namespace quorvane::testing
