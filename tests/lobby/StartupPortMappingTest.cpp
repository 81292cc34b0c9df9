// The start-up port mapping with a scripted router: which mappings are asked for, when the
// success line is logged, and how the start-up tasks wait for the router's answer.
#include "elements/MessageLog.h"
#include "lobby/StartupPortMapping.h"
#include "platform/LocalAddress.h"
#include "shell/Program.h"
#include "support/FakeMasterPrograms.h"

#include <QSignalSpy>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::PortMapping;
using platform::PortMappingOutcome;
using Stop = PortMappingOutcome::Stop;

// A router that writes down what it is asked and answers when the test says so, always later
// from the event loop, as the real one does.
class ScriptedPortMapper : public platform::PortMapper {
  public:
    void addMappings(const QList<PortMapping>& mappings) override { m_requests.append(mappings); }
    void answer(PortMappingOutcome outcome) {
        QMetaObject::invokeMethod(
            this, [this, outcome] { Q_EMIT finished(outcome); }, Qt::QueuedConnection);
    }
    const QList<QList<PortMapping>>& requests() const { return m_requests; }

  private:
    QList<QList<PortMapping>> m_requests;
};

QStringList described(const QList<PortMapping>& mappings) {
    QStringList lines;
    for (const PortMapping& m : mappings) {
        lines << QStringLiteral("%1 %2->%3:%4 %5")
                     .arg(platform::protocolName(m.protocol))
                     .arg(m.externalPort)
                     .arg(m.internalClient)
                     .arg(m.internalPort)
                     .arg(m.description);
    }
    return lines;
}

const QString kSuccess = QString::fromLatin1(StartupPortMapping::kSuccessLine);

TEST(StartupPortMappingsTest, RoomGameAndMapPortsInOrderUpToTheFirstUnusablePort) {
    struct Case {
        const char* gamePort;
        const char* roomPort;
        QStringList expected;
    };
    const QString room = QStringLiteral("TCP 8501->192.168.1.20:8501 Form1");
    const QString game = QStringLiteral("UDP 23513->192.168.1.20:23513 Form1");
    const QString map = QStringLiteral("TCP 27020->192.168.1.20:27020 Form1");
    const Case cases[] = {
        {"23513", "8501", {room, game, map}},
        {" 23513 ", "8501\n", {room, game, map}},
        {"1", "65535", {"TCP 65535->192.168.1.20:65535 Form1", "UDP 1->192.168.1.20:1 Form1", map}},
        {"", "8501", {room}},
        {"65536", "8501", {room}},
        {"0", "8501", {room}},
        {"+23513", "8501", {room}},
        {"23513", "85O1", {}},
        {"23513", "-8501", {}},
        {"23513", "8501</NewInternalPort>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(described(startupPortMappings(QStringLiteral("192.168.1.20"),
                                                QString::fromLatin1(c.gamePort),
                                                QString::fromLatin1(c.roomPort))),
                  c.expected)
            << c.gamePort << " / " << c.roomPort;
    }
}

class StartupPortMappingTest : public ::testing::Test {
  protected:
    MessageLog m_log{{QStringLiteral("Welcome")}};
    ScriptedPortMapper m_router;
    StartupPortMapping m_step{m_log, &m_router};
    QSignalSpy m_ended{&m_step, &StartupPortMapping::ended};
};

TEST_F(StartupPortMappingTest, AllThreeAddedIsLoggedAndWhatWaitedRunsAfterwards) {
    int waited = 0;
    m_step.run(QStringLiteral("10.0.0.5"), QStringLiteral("23513"), QStringLiteral("8501"));
    m_step.afterEnd([&] { ++waited; });
    ASSERT_EQ(m_router.requests().size(), 1);
    EXPECT_EQ(described(m_router.requests()[0]),
              (QStringList{"TCP 8501->10.0.0.5:8501 Form1", "UDP 23513->10.0.0.5:23513 Form1",
                           "TCP 27020->10.0.0.5:27020 Form1"}));
    EXPECT_TRUE(m_step.isRunning());
    // A second request while the router is busy is not sent: start-up asks once.
    m_step.run(QStringLiteral("10.0.0.5"), QStringLiteral("23513"), QStringLiteral("8501"));
    EXPECT_EQ(m_router.requests().size(), 1);

    pumpEvents(20ms);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(m_log.lines(), QStringList{"Welcome"});

    m_router.answer({3, Stop::None, {}});
    ASSERT_TRUE(waitUntil([&] { return m_ended.count() == 1; }));
    EXPECT_EQ(m_log.lines(), (QStringList{"Welcome", kSuccess}));
    EXPECT_EQ(waited, 1);
    EXPECT_FALSE(m_step.isRunning());
    m_step.afterEnd([&] { ++waited; });  // the step is over: at once
    EXPECT_EQ(waited, 2);
}

TEST_F(StartupPortMappingTest, AnythingShortOfAllThreeEndsWithoutAWord) {
    struct Case {
        const char* what;
        const char* gamePort;
        PortMappingOutcome outcome;
    };
    const Case cases[] = {
        {"no gateway", "23513", {0, Stop::NoGateway, {}}},
        {"first refused", "23513", {0, Stop::Refused, {}}},
        {"second refused", "23513", {1, Stop::Refused, {}}},
        {"third refused", "23513", {2, Stop::Refused, {}}},
        // Every mapping asked for was added, but the unusable game port was never asked for.
        {"game port unusable", "none", {1, Stop::None, {}}},
    };
    for (const Case& c : cases) {
        ScriptedPortMapper router;
        StartupPortMapping step(m_log, &router);
        QSignalSpy ended(&step, &StartupPortMapping::ended);
        bool waited = false;
        step.run(QStringLiteral("10.0.0.5"), QString::fromLatin1(c.gamePort),
                 QStringLiteral("8501"));
        step.afterEnd([&] { waited = true; });
        ASSERT_EQ(router.requests().size(), 1) << c.what;
        router.answer(c.outcome);
        ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; })) << c.what;
        EXPECT_TRUE(waited) << c.what;
        EXPECT_EQ(m_log.lines(), QStringList{"Welcome"}) << c.what;
    }
}

TEST_F(StartupPortMappingTest, NothingIsAskedWithoutANetworkOrARouter) {
    m_step.run(QStringLiteral("127.0.0.1"), QStringLiteral("23513"), QStringLiteral("8501"));
    m_step.run(QStringLiteral("10.0.0.5"), QStringLiteral("23513"), QStringLiteral("no port"));
    StartupPortMapping withoutRouter(m_log, nullptr);
    QSignalSpy endedWithoutRouter(&withoutRouter, &StartupPortMapping::ended);
    withoutRouter.run(QStringLiteral("10.0.0.5"), QStringLiteral("23513"), QStringLiteral("8501"));

    EXPECT_TRUE(m_router.requests().isEmpty());
    EXPECT_EQ(m_ended.count(), 2);
    EXPECT_EQ(endedWithoutRouter.count(), 1);
    bool waited = false;
    m_step.afterEnd([&] { waited = true; });
    EXPECT_TRUE(waited);
    EXPECT_EQ(m_log.lines(), QStringList{"Welcome"});
}

// The whole start-up with a scripted router: the box, the ports from the file, and the
// start-up tasks held back until the router has answered.
class StartupPortMappingProgramTest : public FakeMasterProgramsTest {
  protected:
    std::unique_ptr<Program> startProgram(const QByteArray& configuration) {
        writeFile(QStringLiteral("quorv.cfg"), configuration);
        ProgramOptions options{sandboxPath(QStringLiteral("quorv.cfg")),
                               {},
                               {QStringLiteral("-url"), QStringLiteral("quorvex://4.3.2.1:8700")}};
        options.portMapper = &m_router;
        auto program = std::make_unique<Program>(options, lobbyOptions(), m_dialogs);
        program->lobby().nickname().setText(QStringLiteral("alice"));
        program->start();
        return program;
    }
    bool startupTasksRan(Program& program) {
        return QFile::exists(sandboxPath(QStringLiteral("mimeapps.list"))) &&
               program.lobby().log().lines().contains(kTrying);
    }

    const QString kTrying = QStringLiteral("Trying to join game room from web link click...");
    ScriptedPortMapper m_router;
};

TEST_F(StartupPortMappingProgramTest, TheStartUpTasksWaitForTheRouter) {
    const QString local = platform::localIPv4Address();
    if (local == QStringLiteral("127.0.0.1")) {
        GTEST_SKIP() << "this machine has no address but loopback, so nothing is mapped";
    }
    auto program =
        startProgram("[UPnP]\nUPnP Checkbox=1\n[Configured Ports]\nUDPPort=30000\nTCPPort=9000\n");
    ASSERT_EQ(m_router.requests().size(), 1);
    EXPECT_EQ(
        described(m_router.requests()[0]),
        (QStringList{"TCP 9000->" + local + ":9000 Form1", "UDP 30000->" + local + ":30000 Form1",
                     "TCP 27020->" + local + ":27020 Form1"}));
    // start() has returned and the event loop runs; well past both tasks' own (scaled) waits,
    // neither has begun.
    pumpEvents(200ms);
    EXPECT_FALSE(QFile::exists(sandboxPath(QStringLiteral("mimeapps.list"))));
    EXPECT_FALSE(program->lobby().log().lines().contains(kTrying));

    m_router.answer({3, Stop::None, {}});
    ASSERT_TRUE(waitUntil([&] { return startupTasksRan(*program); }));
    const QStringList log = program->lobby().log().lines();
    EXPECT_LT(log.indexOf(kSuccess), log.indexOf(kTrying));
    EXPECT_NE(log.indexOf(kSuccess), -1);
}

TEST_F(StartupPortMappingProgramTest, TheBoxUntickedAsksTheRouterNothing) {
    auto program = startProgram("[UPnP]\nUPnP Checkbox=0\n");
    ASSERT_TRUE(waitUntil([&] { return startupTasksRan(*program); }));
    EXPECT_TRUE(m_router.requests().isEmpty());
    EXPECT_FALSE(program->lobby().log().lines().contains(kSuccess));
}

}  // namespace
}  // namespace quorvane::testing
