/*
 * Checks the room host's window, built as widgets over the logic that the fixture's host()
 * supplies. The tests cover several things: every control carries an accessible name and labels
 * point at their fields, and the members and settings tables show their columns at set widths. Cut
 * cells show whole in a tip, and the location column shows flags and country names worked out from
 * members' addresses. Enter in the chat entry sends. SetUp builds a fresh view over host() for
 * each test, and tests that need a room call signIn and then createRoom before touching the
 * tables.
 */
#include "views/RoomServerView.h"

#include "room/RoomServerWindowFixture.h"
#include "views/CellTips.h"
#include "views/LabelBuddies.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace quorvane {
namespace {

class RoomServerViewTest : public testing::RoomServerWindowFixture {
  protected:
    void SetUp() override {
        RoomServerWindowFixture::SetUp();
        // The view is made only after the fixture's own SetUp, because it is built over host().
        m_view = std::make_unique<RoomServerView>(host());
    }
    void TearDown() override {
        // Reset before the fixture's TearDown, so the view is gone before the host logic it is
        // bound to is torn down.
        m_view.reset();
        RoomServerWindowFixture::TearDown();
    }

    std::unique_ptr<RoomServerView> m_view;
};

TEST_F(RoomServerViewTest, EveryControlIsNamedAndEveryLabelPointsAtItsControl) {
    int controls = 0;
    // findChildren returns every descendant, so controls nested inside layouts and containers are
    // counted too.
    for (QWidget* control : m_view->findChildren<QWidget*>()) {
        // Only these five kinds of widget count as controls; labels and plain containers are left
        // out of the name check and the count.
        const bool isControl = qobject_cast<QLineEdit*>(control) != nullptr ||
                               qobject_cast<QCheckBox*>(control) != nullptr ||
                               qobject_cast<QPushButton*>(control) != nullptr ||
                               qobject_cast<QPlainTextEdit*>(control) != nullptr ||
                               qobject_cast<QTableView*>(control) != nullptr;
        if (isControl) {
            ++controls;
            // The class name is printed so that a failure tells which kind of control has no name.
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
    }
    testing::expectLabelsNameTheirFields(*m_view);
    // Pins the number of controls, so a control added to the view must be named and this count
    // raised.
    EXPECT_EQ(controls, 9);
    // The button's name follows its caption, which is its state.
    host().advertiseButton().setCaption(QStringLiteral("Stop Advertising"));
    EXPECT_EQ(m_view->advertiseButton()->accessibleName(), "Stop Advertising");
}

TEST_F(RoomServerViewTest, TheMembersListShowsItsColumnsAtTheirWidths) {
    QHeaderView* header = m_view->membersList()->horizontalHeader();
    // A width of 0 means the column must be hidden, and then neither its size nor its resize mode
    // is checked.
    const struct {
        int column;
        int width;  // 0: hidden
        bool fixed;
    } columns[] = {{membercol::kNicknames, 120, false}, {membercol::kOperatingSystem, 120, false},
                   {membercol::kRemoteIps, 100, false}, {membercol::kLocalIps, 100, false},
                   {membercol::kTeam, 75, true},        {membercol::kRemotePort, 0, false},
                   {membercol::kUdpPort, 0, false},     {membercol::kPing, 80, true}};
    for (const auto& column : columns) {
        // SCOPED_TRACE adds the column number to any failure reported inside this loop.
        SCOPED_TRACE(column.column);
        EXPECT_EQ(m_view->membersList()->isColumnHidden(column.column), column.width == 0);
        if (column.width > 0) {
            EXPECT_EQ(header->sectionSize(column.column), column.width);
            // Fixed columns must be in Fixed mode, and the others must not be, so those others may
            // change width with the table.
            EXPECT_EQ(header->sectionResizeMode(column.column) == QHeaderView::Fixed, column.fixed);
        }
    }
    // The ready column has no entry in the table above, so only its being shown is checked.
    EXPECT_FALSE(m_view->membersList()->isColumnHidden(membercol::kReady));
    EXPECT_EQ(m_view->settingsList()->horizontalHeader()->sectionSize(0), 120);
    EXPECT_EQ(m_view->settingsList()->horizontalHeader()->sectionSize(1), 173);
}

TEST_F(RoomServerViewTest, AtTheDesignedSizeEveryColumnFitsAndCutCellsShowWholeInATip) {
    signIn();
    createRoom(RoomKind::hDuke);
    const QString country = QStringLiteral("United Kingdom of Great Britain and Northern Ireland");
    // A country name far wider than its column goes in the host's row 0, so the cell is cut and
    // needs a tip.
    host().members().setCell(0, membercol::kLocation, country);
    // The columns are judged at the window's designed size, not at whatever size the view was
    // created with.
    m_view->resize(host().designedSize());
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTableView* members = m_view->membersList();
    // The location column is passed as the one this test deliberately filled past its width.
    testing::expectColumnsFit(members, membercol::kLocation);
    // Asked first: a tip going away stays a moment.
    EXPECT_EQ(testing::tipAt(members, 0, membercol::kNicknames), QString());  // "Host"
    // The cut cell's tip carries the whole country name.
    EXPECT_EQ(testing::tipAt(members, 0, membercol::kLocation), country);
    // Hidden so that the tip does not linger into the next test.
    QToolTip::hideText();
}

TEST_F(RoomServerViewTest, TheMembersListShowsFlagsBesideTheReadyIconsAndPings) {
    signIn();
    createRoom(RoomKind::hDuke);
    // The ping logic is pointed at the test country database, so that addresses can be turned into
    // country names.
    host().pings().setCountryDatabaseCandidates({QStringLiteral(QUORVANE_TEST_COUNTRIES)});
    testing::ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    testing::ScriptedRoomMember& bob = join(QStringLiteral("Bob"));
    // Two scripted members plus the host make three rows.
    ASSERT_TRUE(testing::waitUntil([&] { return host().members().rowCount() == 3; }));
    Q_EMIT host().probeDue();  // both on loopback: echo, or the probe they echo
    // Each pass sends every TCPPing line a member received back to the host, then clears those
    // lines so that no probe is answered twice. It stops once both member rows show a ping ending
    // in " ms".
    ASSERT_TRUE(testing::waitUntil([&] {
        for (testing::ScriptedRoomMember* member : {&ann, &bob}) {
            for (const QString& probe : member->linesOf(QStringLiteral("TCPPing"))) {
                member->send(probe);
            }
            member->clearLines();
        }
        return host().members().cell(1, membercol::kPing).endsWith(QLatin1String(" ms")) &&
               host().members().cell(2, membercol::kPing).endsWith(QLatin1String(" ms"));
    }));
    // Addresses from three countries, as if the members had joined from there.
    host().members().setCell(1, membercol::kRemoteIps, QStringLiteral("2.125.160.216"));
    // Row 2 gets an IPv6 address, so lookups by both address families are covered.
    host().members().setCell(2, membercol::kRemoteIps, QStringLiteral("2001:218::1"));
    // The host's own row 0 gets its address through the host logic rather than by setting the
    // cell.
    host().ClientUpdateRemoteIP(QStringLiteral("89.160.20.115"));
    // Waits until row 2 reads Japan before checking the other cells.
    ASSERT_TRUE(testing::waitUntil(
        [&] { return host().members().cell(2, membercol::kLocation) == QLatin1String("Japan"); }));

    // Reads through the model the table actually shows, so that what the view displays is what
    // gets checked.
    QAbstractItemModel* shown = m_view->membersList()->model();
    const QStringList countries{"Sweden", "United Kingdom of Great Britain and Northern Ireland",
                                "Japan"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex location = shown->index(row, membercol::kLocation);
        // Rows run host, Ann, Bob, with the countries in that order.
        EXPECT_EQ(location.data(Qt::DisplayRole).toString(), countries[row]);
        EXPECT_FALSE(location.data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_FALSE(
            shown->index(row, membercol::kReady).data(Qt::DecorationRole).value<QIcon>().isNull());
        // The ping cell must have no picture, unlike the location and ready cells above it.
        EXPECT_TRUE(shown->index(row, membercol::kPing).data(Qt::DecorationRole).isNull());
    }

    // With QUORVANE_HOLD_WINDOW_MS set, the filled window stays on screen that long (screenshots).
    if (const int hold = qEnvironmentVariableIntValue("QUORVANE_HOLD_WINDOW_MS"); hold > 0) {
        m_view->show();
        testing::pumpEvents(std::chrono::milliseconds(hold));
    }
}

TEST_F(RoomServerViewTest, EnterSendsTheChatAndSettingsRowsStayUnselected) {
    signIn();
    // An NBlood room, where the hDuke-only record-demo box stays hidden.
    createRoom(RoomKind::NBlood);
    EXPECT_EQ(m_view->windowTitle(), "Night");
    EXPECT_TRUE(m_view->recordDemoBox()->isHidden());

    QTest::keyClicks(m_view->chatEntry(), QStringLiteral("hi all"));
    // Return sends the typed line: the log gets "Host: hi all" and the entry is emptied.
    QTest::keyClick(m_view->chatEntry(), Qt::Key_Return);
    EXPECT_EQ(host().log().lastLine(), "Host: hi all");
    EXPECT_EQ(m_view->chatEntry()->text(), "");

    QTableView* settings = m_view->settingsList();
    m_view->show();
    // The click below only reaches a widget that is on screen, so the test waits for the table to
    // show.
    ASSERT_TRUE(testing::waitUntil([&] { return settings->isVisible(); }));
    const QRect row = settings->visualRect(settings->model()->index(1, 0));
    QTest::mouseClick(settings->viewport(), Qt::LeftButton, {}, row.center());
    // Clicking row 1 of the settings table must leave nothing selected.
    EXPECT_FALSE(settings->selectionModel()->hasSelection());
    ASSERT_TRUE(host().reportCloseRequested());
}

}  // namespace
}  // namespace quorvane
