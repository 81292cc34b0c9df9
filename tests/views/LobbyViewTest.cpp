// The lobby's widgets reach the lobby: Connect, Send and Enter in the chat entry, the rooms
// list's double-click, widths and padlock, and the manual join window.
#include "views/MainWindowView.h"
#include "views/MainWindowViewFixture.h"
#include "views/ManualJoinView.h"

#include "fakes/ScriptedDialogs.h"
#include "lobby/RoomsList.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace quorvane {
namespace {

class LobbyViewTest : public testing::MainWindowViewFixture {
  protected:
    void SetUp() override {
        MainWindowViewFixture::SetUp();
        m_program->lobby().createLink();
    }

    Lobby& lobby() { return m_program->lobby(); }
};

const QString kNotConnected = QStringLiteral("You are not connected to the server!");

TEST_F(LobbyViewTest, EnterInTheChatEntrySendsAndNeverReachesTheField) {
    m_view->show();
    m_view->chatEntry()->setFocus();
    QTest::keyClicks(m_view->chatEntry(), QStringLiteral("hi"));
    EXPECT_EQ(lobby().chatEntry().text(), QStringLiteral("hi"));
    QTest::keyClick(m_view->chatEntry(), Qt::Key_Return);
    EXPECT_EQ(lobby().log().lastLine(), kNotConnected);
    EXPECT_TRUE(m_view->chatEntry()->text().isEmpty());
    EXPECT_FALSE(m_view->chatEntry()->isEnabled());  // the cooldown holds it
    EXPECT_FALSE(m_view->sendButton()->isEnabled());
}

TEST_F(LobbyViewTest, ButtonsPressTheLobby) {
    m_view->sendButton()->click();
    EXPECT_EQ(lobby().log().lastLine(), kNotConnected);
    lobby().nickname().setText(QStringLiteral("a"));
    m_view->connectButton()->click();
    EXPECT_EQ(lobby().log().lastLine(),
              QStringLiteral(
                  "You must change your NickName before joining the Main Server, its to small."));
}

TEST_F(LobbyViewTest, RoomsListShowsThePadlockAndTheDesignedWidths) {
    lobby().ReceiveMessage(QStringLiteral(
        "NewRoomsListUpdate~2~s~1.2.3.4~1~Locked~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~7~8501~z"
        "~s~5.6.7.8~0~Open~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~8~8502~z"));
    QTableView* rooms = m_view->roomsList();
    ASSERT_EQ(rooms->model()->rowCount(), 2);
    const QVariant locked = rooms->model()->index(0, kPrivateColumn).data(Qt::DecorationRole);
    ASSERT_TRUE(locked.canConvert<QIcon>());
    EXPECT_FALSE(locked.value<QIcon>().pixmap(16, 16).isNull());
    EXPECT_FALSE(rooms->model()->index(1, kPrivateColumn).data(Qt::DecorationRole).isValid());

    QHeaderView* header = rooms->horizontalHeader();
    const int widths[] = {54, 400, 150, 150, 60, 150, 150, 100, 100};
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(header->sectionSize(column), widths[column]) << column;
    }
    EXPECT_EQ(header->sectionResizeMode(kPrivateColumn), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionSize(kNotUsedColumn), 1);
    for (int column : {kIdColumn, kRoomPortColumn, kIpColumn}) {
        EXPECT_TRUE(rooms->isColumnHidden(column)) << column;
    }
    header->resizeSection(kInGameColumn, 40);
    EXPECT_EQ(header->sectionSize(kInGameColumn), 100);
}

TEST_F(LobbyViewTest, DoubleClickingARowJoinsThatRoom) {
    lobby().ReceiveMessage(QStringLiteral(
        "NewRoomsListUpdate~2~s~1.2.3.4~0~A~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~7~8501~z"
        "~s~5.6.7.8~0~B~Blood Game~NBlood~1/8~E1L1~DM~2~No~8~8502~z"));
    m_view->show();
    QTableView* rooms = m_view->roomsList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    const QRect cell = rooms->visualRect(rooms->model()->index(1, kRoomNameColumn));
    QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(rooms->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(m_program->joinTarget().hostAddress, QStringLiteral("5.6.7.8"));
    EXPECT_EQ(m_program->joinTarget().roomPort, QStringLiteral("8502"));
    EXPECT_TRUE(lobby().join().isJoinWatchRunning());
}

TEST_F(LobbyViewTest, ManualJoinTakesDigitsOnlyForThePortAndConnects) {
    ManualJoinView view(m_program->manualJoinWindow(), m_view.get());
    m_program->manualJoinWindow().show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.ipAddressField()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(view.portField()->text(), QStringLiteral("8501"));
    view.portField()->clear();
    m_program->manualJoinWindow().portField().setText(QString());
    QTest::keyClicks(view.portField(), QStringLiteral("9a0-0:1x23"));
    EXPECT_EQ(m_program->manualJoinWindow().portField().text(), QStringLiteral("90012"));
    view.connectButton()->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(m_program->roomWindow().isShown());
    EXPECT_EQ(m_program->roomWindow().joinTarget().roomPort, QStringLiteral("90012"));
}

}  // namespace
}  // namespace quorvane
