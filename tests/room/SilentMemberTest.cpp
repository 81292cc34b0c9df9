// A member whose machine drops ICMP echo requests, in a room with the host and another member,
// all in one process on one network: the host's "Ping" column falls back to the TCP estimate for
// that member, and the other member's list shows "N/A" for it, while everybody else answers echo
// in the same passes. The firewall rule lives in a network namespace of the test's own, so the
// machine's network is never touched: the test runs this binary again inside `unshare --net`,
// which needs root (skipped, with the reason, elsewhere).
#include "RoomServerWindowFixture.h"

#include "location/PingText.h"
#include "room/RoomWindow.h"
#include "support/OwnNetwork.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <iostream>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// Set for the child that runs inside the namespace.
constexpr const char* kOwnNetworkVariable = "QUORVANE_SILENT_MEMBER_NETWORK";

// Each party's address, all on the namespace's loopback. They are /32 each, so none is a
// secondary of another: a member dialling the host at its own address is seen coming from it.
const QString kHostAddress = QStringLiteral("10.213.78.1");
const QString kWatcherAddress = QStringLiteral("10.213.78.2");
const QString kSilentAddress = QStringLiteral("10.213.78.3");

const QString kNotAvailable = QString::fromLatin1(kPingNotAvailable);

// An echo reading as the "Ping" column shows it.
bool isEchoText(const QString& text) {
    static const QRegularExpression kEcho(QStringLiteral("^[0-9]+ ms$"));
    return kEcho.match(text).hasMatch();
}

// Whether the text is one the TCP estimate gives for some tick count (37, 44, 73, 80, ...).
bool isTcpEstimateText(const QString& text) {
    if (!isEchoText(text)) {
        return false;
    }
    const qint64 shown = text.section(u' ', 0, 0).toLongLong();
    for (qint64 ticks = 1; tcpPingEstimate(ticks) <= shown; ++ticks) {
        if (tcpPingEstimate(ticks) == shown) {
            return true;
        }
    }
    return false;
}

TEST(SilentMemberTest, BehindAFirewallTheHostShowsTheEstimateAndMembersShowNA) {
    expectOneTestPassesInOwnNetwork(kOwnNetworkVariable,
                                    QStringLiteral("SilentMemberNetworkTest.*"), 100s);
}

// Run only by the test above, inside its namespace.
class SilentMemberNetworkTest : public RoomServerWindowFixture {
  protected:
    void SetUp() override {
        // Guards against a run by hand outside the namespace: the set-up below changes the
        // network it runs in.
        if (!insideOwnNetwork(kOwnNetworkVariable)) {
            GTEST_SKIP() << "runs only inside a network namespace of its own";
        }
        setUpNetwork();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        RoomServerWindowFixture::SetUp();
        // The echo time-out at its real 1000 ms: long enough that an answering row never times
        // out on a busy machine. The passes are started by hand rather than by the 10 s timers.
        timing::setTimeScaleForTests(1.0);
    }
    void TearDown() override {
        for (const auto& member : {&m_silent, &m_watcher}) {
            if (*member) {
                (*member)->roomWindow().close();
                member->reset();
            }
        }
        RoomServerWindowFixture::TearDown();
    }

    // Loopback with the three addresses, and the silent member's machine dropping every echo
    // request that reaches it. The rule sits on input, as on the member's own machine, so the
    // request leaves the sender and is never answered; a rule on output would make sending
    // fail instead.
    void setUpNetwork() {
        setUpLoopbackWithInputRule(
            {kHostAddress, kWatcherAddress, kSilentAddress}, QStringLiteral("silent"),
            {"ip", "daddr", kSilentAddress, "icmp", "type", "echo-request", "counter", "drop"});
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        // The echo client then takes its first choice.
        allowUnprivilegedEchoSockets();
    }

    // A member program that joins the room by dialling the host at `address`.
    RoomWindow& joinAt(std::unique_ptr<Program>& program, const QString& nickname,
                       const QString& address) {
        program = std::make_unique<Program>(
            ProgramOptions{sandboxPath(nickname + QStringLiteral(".cfg")), {}, {}},
            m_memberDialogs);
        program->lobby().nickname().setText(nickname);
        RoomWindow& room = program->roomWindow();
        room.openFor({address, QString::number(m_roomPort), QStringLiteral("hDuke"), {}, {}});
        return room;
    }

    static QStringList column(MemberTable& table, int column) {
        QStringList cells;
        for (int row = 0; row < table.rowCount(); ++row) {
            cells.append(table.cell(row, column));
        }
        return cells;
    }

    ScriptedDialogs m_memberDialogs;
    std::unique_ptr<Program> m_silent;
    std::unique_ptr<Program> m_watcher;
};

TEST_F(SilentMemberNetworkTest, DISABLED_TheHostEstimatesTheSilentMemberAndTheOtherShowsNA) {
    signIn();
    createRoom(RoomKind::hDuke);
    // Members ping the host's row too: it needs its address before the members' lists are sent.
    m_master.sendLine(QStringLiteral("YourRemoteIP~") + kHostAddress);
    MemberTable& hostList = host().members();
    ASSERT_TRUE(waitUntil([&] { return hostList.cell(0, membercol::kRemoteIps) == kHostAddress; }));

    // The silent member comes first, so both passes must go on past its time-out to measure
    // the watcher.
    RoomWindow& silent = joinAt(m_silent, QStringLiteral("Silent"), kSilentAddress);
    ASSERT_TRUE(waitUntil([&] { return hostList.rowCount() == 2; }));
    RoomWindow& watcher = joinAt(m_watcher, QStringLiteral("Watcher"), kWatcherAddress);
    const QStringList addresses{kHostAddress, kSilentAddress, kWatcherAddress};
    ASSERT_TRUE(waitUntil(
        [&] {
            return column(hostList, membercol::kRemoteIps) == addresses &&
                   column(silent.members(), membercol::kRemoteIps) == addresses &&
                   column(watcher.members(), membercol::kRemoteIps) == addresses;
        },
        20s))
        << column(hostList, membercol::kRemoteIps).join(u',').toStdString() << " / "
        << column(watcher.members(), membercol::kRemoteIps).join(u',').toStdString();
    const QString silentPort = hostList.cell(1, membercol::kRemotePort);

    QSignalSpy silentProbes(&silent, &RoomWindow::tcpPingReceived);
    QSignalSpy watcherProbes(&watcher, &RoomWindow::tcpPingReceived);
    // A member list the host sends late (each change goes out again after a pause) starts the
    // watcher's rows over at "N/A". A pass that ends with the rows before and after the silent
    // one measured ran on one list from start to end, so its "N/A" is its own verdict.
    QStringList watcherPings;
    int watcherPasses = 0;
    QObject::connect(&watcher.pings(), &MemberRoomPings::echoPassFinished, &watcher, [&] {
        ++watcherPasses;
        const QStringList pings = column(watcher.members(), membercol::kPing);
        if (watcherPings.isEmpty() && isEchoText(pings.value(0)) && isEchoText(pings.value(2))) {
            watcherPings = pings;
        }
    });
    QElapsedTimer took;
    took.start();
    Q_EMIT host().probeDue();
    ASSERT_TRUE(waitUntil(
        [&] {
            if (watcherPings.isEmpty() && !watcher.pings().echoPass().isRunning()) {
                Q_EMIT watcher.probeDue();
            }
            // The host's rows start as "N/A" too; the watcher's is measured after the silent
            // member's, so the host's pass went on past the time-out.
            return !watcherPings.isEmpty() && hostList.cell(1, membercol::kPing) != kNotAvailable &&
                   hostList.cell(2, membercol::kPing) != kNotAvailable;
        },
        30s))
        << "host: " << column(hostList, membercol::kPing).join(u',').toStdString()
        << "; watcher: " << column(watcher.members(), membercol::kPing).join(u',').toStdString()
        << " after " << watcherPasses << " passes";
    const qint64 elapsed = took.elapsed();

    const QStringList hostPings = column(hostList, membercol::kPing);
    // The host never measures itself; the silent member's row holds the estimate of the probe
    // it echoed over its room connection; the watcher answered echo.
    EXPECT_EQ(hostPings.at(0), kNotAvailable);
    EXPECT_TRUE(isTcpEstimateText(hostPings.at(1))) << hostPings.at(1).toStdString();
    ASSERT_GE(silentProbes.count(), 1);
    EXPECT_EQ(silentProbes.first().first().toString(), QStringLiteral("TCPPing~") + silentPort);
    EXPECT_TRUE(isEchoText(hostPings.at(2))) << hostPings.at(2).toStdString();
    EXPECT_EQ(watcherProbes.count(), 0);
    // The watcher has no probe to fall back on: echo answers from the host and from itself,
    // "N/A" for the silent member.
    EXPECT_TRUE(isEchoText(watcherPings.at(0))) << watcherPings.at(0).toStdString();
    EXPECT_EQ(watcherPings.at(1), kNotAvailable);
    EXPECT_TRUE(isEchoText(watcherPings.at(2))) << watcherPings.at(2).toStdString();
    // Both passes sent the silent member an echo request, and the rule is what kept it from
    // being answered.
    EXPECT_GE(inputRulePackets(QStringLiteral("silent")), 2);

    std::cout << "echo sockets: "
              << (host().pings().echoPass().echo().socketKind() ==
                          platform::IcmpEcho::SocketKind::Datagram
                      ? "datagram"
                      : "raw")
              << "\nhost's Ping column (host, silent, watcher): "
              << hostPings.join(QStringLiteral(" | ")).toStdString()
              << "\nwatcher's Ping column (host, silent, watcher): "
              << watcherPings.join(QStringLiteral(" | ")).toStdString()
              << "\nwatcher's passes: " << watcherPasses
              << "\nfrom the first pass's start to both columns measured: " << elapsed << " ms\n";
}

}  // namespace
}  // namespace quorvane::testing
