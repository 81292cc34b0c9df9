// The member's room window as widgets, in a Team Dukematch room played by a scripted host:
// the bindings, the accessible names and the keyboard rules of the team list.
// With QUORVANE_HOLD_WINDOW_MS set, the filled window stays on screen that long (screenshots).
#include "views/RoomView.h"

#include "fakes/RoomHostLines.h"
#include "room/MemberRoomFixture.h"
#include "views/CellTips.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace quorvane {
namespace {

class RoomViewTest : public testing::MemberRoomFixture {
  protected:
    void SetUp() override {
        MemberRoomFixture::SetUp();
        // One view per test, built over the fixture's member room window.
        m_view = std::make_unique<RoomView>(*m_window);
    }

    // Joins the scripted host's hDuke Team Dukematch room of three.
    void joinTeamRoom() {
        // Opens the room at the loopback address on the scripted host's port.
        m_window->openFor({"127.0.0.1", m_host.portText(), "hDuke", {}, {}});
        // The host answers only after the member has asked for its remote port, so its replies
        // arrive in the order the member expects.
        ASSERT_TRUE(m_host.waitForLine("ClientRequestsRemotePort"));
        m_host.send("YourRemotePortIs~" + m_host.memberPort());
        // The settings line, then the table of three people, then two chat lines, all sent in this
        // order.
        m_host.send(testing::hDukeSettingsLine("Team Dukematch"));
        m_host.send(testing::threePeopleLine(m_host.memberPort(), true, "Team 3"));
        m_host.send("RoomChat~Duke~Welcome! Pick a team, first to 25 frags.");
        m_host.send("RoomChat~Bob~gl hf");
        // Waits until the log, the member table and the Ready button have all caught up with the
        // host's lines.
        ASSERT_TRUE(testing::waitUntil([&] {
            return m_window->roomLog().lines().size() == 3 && m_window->members().rowCount() == 3 &&
                   m_window->readyButton().isEnabled();
        }));
    }

    std::unique_ptr<RoomView> m_view;
};

TEST_F(RoomViewTest, ShowsTheRoomAndNamesEveryControl) {
    joinTeamRoom();
    EXPECT_EQ(m_view->windowTitle(), "Room");
    EXPECT_EQ(m_view->membersList()->model()->rowCount(), 3);
    // 17 rows come from the hDuke Team Dukematch settings line.
    EXPECT_EQ(m_view->settingsList()->model()->rowCount(), 17);
    EXPECT_TRUE(m_view->membersList()->isColumnHidden(membercol::kRemotePort));
    EXPECT_EQ(m_view->teamList()->count(), 9);
    EXPECT_TRUE(m_view->teamList()->isEnabled());
    EXPECT_TRUE(m_view->readyButton()->isEnabled());
    // The log widget is filled after the logic, so the test waits for Bob's line to arrive.
    EXPECT_TRUE(testing::waitUntil(
        [this] { return m_view->roomLog()->toPlainText().endsWith("Bob: gl hf"); }));
    // The ready column carries a picture, not text.
    const QModelIndex ready = m_view->membersList()->model()->index(1, membercol::kReady);
    EXPECT_FALSE(ready.data(Qt::DecorationRole).value<QIcon>().isNull());

    // The team label's buddy is the team list, which gives keyboard users a way to reach it.
    EXPECT_EQ(m_view->teamLabel()->buddy(), m_view->teamList());
    const QList<QWidget*> controls = {
        m_view->membersList(),   m_view->settingsList(), m_view->roomLog(),
        m_view->chatEntry(),     m_view->sendButton(),   m_view->spectatorBox(),
        m_view->recordDemoBox(), m_view->teamList(),     m_view->readyButton()};
    for (QWidget* control : controls) {
        // The same interface that assistive tools query; an empty Name would leave the control
        // unnamed to them.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << control->metaObject()->className();
    }
    // The team list's name is its label's caption.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m_view->teamList())->text(QAccessible::Name),
              "Select team:");

    if (const int hold = qEnvironmentVariableIntValue("QUORVANE_HOLD_WINDOW_MS"); hold > 0) {
        m_window->teamList().userChoose(2);  // the team the host's table shows for Alice
        m_view->resize(980, 640);
        testing::pumpEvents(std::chrono::milliseconds(hold));
    }
}

TEST_F(RoomViewTest, AtTheDesignedSizeEveryColumnFitsAndCutCellsShowWholeInATip) {
    joinTeamRoom();
    const QString country = QStringLiteral("United Kingdom of Great Britain and Northern Ireland");
    // A long country name in row 1, so that its cell is cut at the designed size.
    m_window->members().setCell(1, membercol::kLocation, country);
    m_view->resize(m_window->designedSize());
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTableView* members = m_view->membersList();
    testing::expectColumnsFit(members, membercol::kLocation);
    // Asked first: a tip going away stays a moment.
    EXPECT_EQ(testing::tipAt(members, 1, membercol::kTeam), QString());  // shown whole
    // Row 1's team cell fits and has no tip, while its location cell shows the whole name.
    EXPECT_EQ(testing::tipAt(members, 1, membercol::kLocation), country);
    QToolTip::hideText();
}

TEST_F(RoomViewTest, TeamIsChosenFromTheListOnly) {
    joinTeamRoom();
    m_view->show();
    QComboBox* team = m_view->teamList();
    // The list is zero-based and team names count from one: choosing 4 sends "Team 5".
    m_window->teamList().userChoose(4);
    ASSERT_TRUE(m_host.waitForLine("ClientSentTeamChanged~Team 5"));
    // Cleared so that the check at the end sees only lines sent after this point.
    m_host.clearLines();
    QTest::keyClicks(team, "T2");
    QTest::keyClick(team, Qt::Key_Delete);
    // Typing "T2" and pressing Delete leave the choice at 4, because the list takes no text.
    EXPECT_EQ(team->currentIndex(), 4);
    EXPECT_EQ(m_window->teamList().chosen(), 4);
    EXPECT_EQ(team->contextMenuPolicy(), Qt::NoContextMenu);

    // Enter in the chat entry sends and is not passed on.
    m_view->chatEntry()->setFocus();
    QTest::keyClicks(m_view->chatEntry(), "ready?");
    QTest::keyClick(m_view->chatEntry(), Qt::Key_Return);
    ASSERT_TRUE(m_host.waitForLine("RoomChat~Alice~ready?"));
    EXPECT_TRUE(m_view->chatEntry()->text().isEmpty());
    // Return in the chat entry did not reach the team list, so no team change was sent.
    EXPECT_TRUE(m_host.lines().filter("ClientSentTeamChanged").isEmpty());
}

TEST_F(RoomViewTest, NBloodRoomHidesTheHDukeControls) {
    // The NBlood room is opened with no host handshake; only which controls are visible is
    // checked.
    m_window->openFor({"127.0.0.1", m_host.portText(), "NBlood", {}, {}});
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_FALSE(m_view->spectatorBox()->isVisible());
    EXPECT_FALSE(m_view->recordDemoBox()->isVisible());
    EXPECT_FALSE(m_view->teamList()->isVisible());
    EXPECT_FALSE(m_view->teamLabel()->isVisible());
    EXPECT_TRUE(m_view->readyButton()->isVisible());
}

}  // namespace
}  // namespace quorvane
