#include "views/RoomServerView.h"

#include "room/RoomServerWindowFixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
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
        m_view = std::make_unique<RoomServerView>(host());
    }
    void TearDown() override {
        m_view.reset();
        RoomServerWindowFixture::TearDown();
    }

    std::unique_ptr<RoomServerView> m_view;
};

TEST_F(RoomServerViewTest, EveryControlIsNamedAndEveryLabelPointsAtItsControl) {
    int controls = 0;
    for (QWidget* control : m_view->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QLineEdit*>(control) != nullptr ||
                               qobject_cast<QCheckBox*>(control) != nullptr ||
                               qobject_cast<QPushButton*>(control) != nullptr ||
                               qobject_cast<QPlainTextEdit*>(control) != nullptr ||
                               qobject_cast<QTableView*>(control) != nullptr;
        if (isControl) {
            ++controls;
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            ASSERT_NE(label->buddy(), nullptr) << label->text().toStdString();
            QString name = label->text();
            name.chop(1);  // the colon
            EXPECT_EQ(label->buddy()->accessibleName(), name);
        }
    }
    EXPECT_EQ(controls, 9);
    // The button's name follows its caption, which is its state.
    host().advertiseButton().setCaption(QStringLiteral("Stop Advertising"));
    EXPECT_EQ(m_view->advertiseButton()->accessibleName(), "Stop Advertising");
}

TEST_F(RoomServerViewTest, TheMembersListShowsItsColumnsAtTheirWidths) {
    QHeaderView* header = m_view->membersList()->horizontalHeader();
    const struct {
        int column;
        int width;  // 0: hidden
        bool fixed;
    } columns[] = {{membercol::kNicknames, 120, false}, {membercol::kOperatingSystem, 120, false},
                   {membercol::kRemoteIps, 100, false}, {membercol::kLocalIps, 100, false},
                   {membercol::kTeam, 75, true},        {membercol::kRemotePort, 0, false},
                   {membercol::kUdpPort, 0, false},     {membercol::kPing, 80, true},
                   {membercol::kLocation, 300, false}};
    for (const auto& column : columns) {
        SCOPED_TRACE(column.column);
        EXPECT_EQ(m_view->membersList()->isColumnHidden(column.column), column.width == 0);
        if (column.width > 0) {
            EXPECT_EQ(header->sectionSize(column.column), column.width);
            EXPECT_EQ(header->sectionResizeMode(column.column) == QHeaderView::Fixed, column.fixed);
        }
    }
    EXPECT_FALSE(m_view->membersList()->isColumnHidden(membercol::kReady));
    EXPECT_EQ(m_view->settingsList()->horizontalHeader()->sectionSize(0), 120);
    EXPECT_EQ(m_view->settingsList()->horizontalHeader()->sectionSize(1), 173);
}

TEST_F(RoomServerViewTest, EnterSendsTheChatAndSettingsRowsStayUnselected) {
    signIn();
    createRoom(RoomKind::NBlood);
    EXPECT_EQ(m_view->windowTitle(), "Night");
    EXPECT_TRUE(m_view->recordDemoBox()->isHidden());

    QTest::keyClicks(m_view->chatEntry(), QStringLiteral("hi all"));
    QTest::keyClick(m_view->chatEntry(), Qt::Key_Return);
    EXPECT_EQ(host().log().lastLine(), "Host: hi all");
    EXPECT_EQ(m_view->chatEntry()->text(), "");

    QTableView* settings = m_view->settingsList();
    m_view->show();
    ASSERT_TRUE(testing::waitUntil([&] { return settings->isVisible(); }));
    const QRect row = settings->visualRect(settings->model()->index(1, 0));
    QTest::mouseClick(settings->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_FALSE(settings->selectionModel()->hasSelection());
    ASSERT_TRUE(host().reportCloseRequested());
}

}  // namespace
}  // namespace quorvane
