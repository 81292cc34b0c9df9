// The lobby's widgets reach the lobby: Connect, Send and Enter in the chat entry, the rooms
// list (padlock, widths, sorting, tooltips, double-click and Enter), and the manual join window.
#include "views/MainWindowView.h"
#include "views/MainWindowViewFixture.h"
#include "views/ManualJoinView.h"

#include "core/Timing.h"
#include "fakes/FakeMasterServer.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/RoomReachability.h"
#include "lobby/RoomsList.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace quorvane {
namespace {

// Main window over a lobby that is not connected, so Send and Connect report in the lobby's log.
class LobbyViewTest : public testing::MainWindowViewFixture {
  protected:
    void SetUp() override {
        MainWindowViewFixture::SetUp();
        // The link is made after the fixture's SetUp, once the program and its lobby exist.
        m_program->lobby().createLink();
    }

    Lobby& lobby() { return m_program->lobby(); }
    // A column of the rooms list as shown, top to bottom.
    static QStringList shownColumn(const QTableView* rooms, int column) {
        QStringList shown;
        for (int row = 0; row < rooms->model()->rowCount(); ++row) {
            shown.append(rooms->model()->index(row, column).data().toString());
        }
        return shown;
    }
};

// What the log reads when a send is tried without a connection.
const QString kNotConnected = QStringLiteral("You are not connected to the server!");

TEST_F(LobbyViewTest, EnterInTheChatEntrySendsAndNeverReachesTheField) {
    m_view->show();
    m_view->chatEntry()->setFocus();
    QTest::keyClicks(m_view->chatEntry(), QStringLiteral("hi"));
    EXPECT_EQ(lobby().chatEntry().text(), QStringLiteral("hi"));
    // Return is taken as the send: the log gets the offline line, and the field still reads
    // exactly "hi" with nothing added.
    QTest::keyClick(m_view->chatEntry(), Qt::Key_Return);
    EXPECT_EQ(lobby().log().lastLine(), kNotConnected);
    EXPECT_EQ(m_view->chatEntry()->text(), QStringLiteral("hi"));  // kept while offline
    EXPECT_TRUE(m_view->chatEntry()->isEnabled());
    EXPECT_FALSE(m_view->sendButton()->isEnabled());  // the pause holds sending only
}

// The lobby signed in to a scripted master server, with the keyboard followed widget by widget.
class LobbyFocusViewTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Timing is scaled to 0.05 for the test, and TearDown sets it back to 1.0 so later tests
        // run at full scale.
        timing::setTimeScaleForTests(0.05);
        // The fake server must be listening before its port is read into the options.
        ASSERT_TRUE(m_master.listen());
        LobbyOptions options;
        options.masterAddress = QStringLiteral("127.0.0.1");
        options.masterPort = m_master.port();
        m_program = std::make_unique<Program>(
            ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, options, m_dialogs);
        m_view = std::make_unique<MainWindowView>(m_program->mainWindow(), m_program->lobby());
        m_program->lobby().createLink();
        // The nickname the master server sees. It reappears in the chat lines the test expects.
        m_program->networkingWindow().nicknameField().userEdit(QStringLiteral("alice"));
    }
    void TearDown() override { timing::setTimeScaleForTests(1.0); }

    testing::FakeMasterServer m_master;
    testing::ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<MainWindowView> m_view;
};

TEST_F(LobbyFocusViewTest, TheChatEntryHasTheKeyboardAfterConnectAndThroughThePause) {
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    m_view->connectButton()->setFocus();
    // Space on the focused Connect button presses it as the keyboard would. The connection
    // completes through the event loop, so it is polled.
    QTest::keyClick(m_view->connectButton(), Qt::Key_Space);
    ASSERT_TRUE(testing::waitUntil([&] { return m_program->lobby().isConnected(); }));
    EXPECT_EQ(QApplication::focusWidget(), m_view->chatEntry());

    QTest::keyClicks(m_view->chatEntry(), QStringLiteral("one"));
    QTest::keyClick(m_view->chatEntry(), Qt::Key_Return);
    QTest::keyClicks(m_view->chatEntry(), QStringLiteral("two"));  // during the pause
    EXPECT_EQ(m_view->chatEntry()->text(), QStringLiteral("two"));
    EXPECT_EQ(QApplication::focusWidget(), m_view->chatEntry());

    // Send pressed with the mouse takes the focus, and loses it as the pause disables it.
    ASSERT_TRUE(testing::waitUntil([&] { return m_view->sendButton()->isEnabled(); }));
    // This click sends "two". Send then disables for the pause, and the focus goes back to the
    // chat entry, not to the clients-connected box.
    QTest::mouseClick(m_view->sendButton(), Qt::LeftButton);
    EXPECT_FALSE(m_view->sendButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), m_view->chatEntry());
    EXPECT_NE(QApplication::focusWidget(), m_view->clientsConnectedField());
    // The sign-in's four lines, then the two chat lines.
    ASSERT_TRUE(m_master.waitForLines(6));
    EXPECT_EQ(m_master.lines().mid(m_master.lines().size() - 2),
              (QStringList{"Globalchat~alice~one", "Globalchat~alice~two"}));
}

TEST_F(LobbyFocusViewTest, TheKeyboardNeverLandsInTheClientsConnectedBox) {
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    // A control disabled under the focus hands it on past the box.
    m_view->sendButton()->setFocus();
    // Disabling the focused button makes Qt move the focus on, and it must skip the box.
    m_view->sendButton()->setEnabled(false);
    EXPECT_NE(QApplication::focusWidget(), m_view->clientsConnectedField());
}

TEST_F(LobbyViewTest, ButtonsPressTheLobby) {
    m_view->sendButton()->click();
    EXPECT_EQ(lobby().log().lastLine(), kNotConnected);
    lobby().nickname().setText(QStringLiteral("a"));
    // The one-character nickname "a" is refused with the log line below.
    m_view->connectButton()->click();
    EXPECT_EQ(lobby().log().lastLine(),
              QStringLiteral(
                  "You must change your NickName before joining the Main Server, its to small."));
}

// Two hDuke rooms joined by "~": "Locked" has 1 after its address and identifier 7, and "Open" has
// 0 and identifier 8. Each room ends in z.
const QString kTwoRooms = QStringLiteral(
    "NewRoomsListUpdate~2~s~1.2.3.4~1~Locked~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~7~8501~z"
    "~s~5.6.7.8~0~Open~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~8~8502~z");

// Where a column ends, in the list's viewport.
int rightEdge(QTableView* view, int column) {
    // Section start plus section width, both in viewport coordinates.
    return view->horizontalHeader()->sectionViewportPosition(column) +
           view->horizontalHeader()->sectionSize(column);
}

TEST_F(LobbyViewTest, ARoomTheMasterCouldNotReachIsGreyWithItsNoteAsTheTooltip) {
    lobby().ReceiveMessage(kTwoRooms);
    // Marks identifier 8 unreachable, which is the Open room.
    lobby().ReceiveMessage(QStringLiteral("QuorvaneUnreachableRooms~8"));
    QTableView* rooms = m_view->roomsList();
    // Sorted by name, the open room (identifier 8) comes first.
    rooms->sortByColumn(kRoomNameColumn, Qt::DescendingOrder);
    const QModelIndex open = rooms->model()->index(0, kMapColumn);
    ASSERT_EQ(open.siblingAtColumn(kRoomNameColumn).data().toString(), QStringLiteral("Open"));
    EXPECT_EQ(open.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
    EXPECT_EQ(open.data(Qt::ToolTipRole).toString(), QString::fromLatin1(kUnreachableRoomNote));
    const QModelIndex locked = rooms->model()->index(1, kMapColumn);
    // The reachable room has no colour or tip role at all, not an empty one.
    EXPECT_FALSE(locked.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(locked.data(Qt::ToolTipRole).isValid());
}

TEST_F(LobbyViewTest, RoomsListShowsThePadlockAndTheDesignedWidthsWhenWide) {
    lobby().ReceiveMessage(kTwoRooms);
    QTableView* rooms = m_view->roomsList();
    ASSERT_EQ(rooms->model()->rowCount(), 2);
    // Row 0 is the Locked room, the only one with a padlock icon.
    const QVariant locked = rooms->model()->index(0, kPrivateColumn).data(Qt::DecorationRole);
    ASSERT_TRUE(locked.canConvert<QIcon>());
    EXPECT_FALSE(locked.value<QIcon>().pixmap(16, 16).isNull());
    EXPECT_FALSE(rooms->model()->index(1, kPrivateColumn).data(Qt::DecorationRole).isValid());

    // Wide enough for the designed widths: the room name takes what is left.
    m_view->resize(2400, 600);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QHeaderView* header = rooms->horizontalHeader();
    // Designed widths by column. The room name's slot holds 0 and is skipped, since that column
    // takes the rest.
    const int widths[] = {54, 0, 150, 150, 60, 150, 150, 100, 100};
    for (int column = 0; column < 9; ++column) {
        if (column != kRoomNameColumn) {
            EXPECT_EQ(header->sectionSize(column), widths[column]) << column;
        }
    }
    EXPECT_GT(header->sectionSize(kRoomNameColumn), 400);
    EXPECT_EQ(header->sectionResizeMode(kPrivateColumn), QHeaderView::Fixed);
    EXPECT_EQ(rightEdge(rooms, kNotUsedColumn), rooms->viewport()->width());  // the last stretches
    for (int column : {kIdColumn, kRoomPortColumn, kIpColumn}) {
        EXPECT_TRUE(rooms->isColumnHidden(column)) << column;
    }
    // "In Game" may be widened by hand, never narrowed past its header.
    header->resizeSection(kInGameColumn, 20);
    EXPECT_GE(header->sectionSize(kInGameColumn), 56);
}

TEST_F(LobbyViewTest, AtTheMinimumSizeEveryRoomColumnShowsAndWideningGoesToTheRooms) {
    lobby().ReceiveMessage(kTwoRooms);
    m_view->resize(771, 516);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTableView* rooms = m_view->roomsList();
    // Each new list replaces the rows; the fitted columns stay.
    for (int list = 0; list < 2; ++list) {
        // Every column from the padlock to In Game ends inside the viewport.
        for (int column = kPrivateColumn; column <= kInGameColumn; ++column) {
            EXPECT_LE(rightEdge(rooms, column), rooms->viewport()->width()) << column;
            // Its caption shows whole.
            QHeaderView* header = rooms->horizontalHeader();
            const QString caption = rooms->model()->headerData(column, Qt::Horizontal).toString();
            // The 4 pixels leave a margin beside the caption's text, so a section just wide enough
            // for the letters still fails.
            EXPECT_GT(header->sectionSize(column),
                      header->fontMetrics().horizontalAdvance(caption) + 4)
                << caption.toStdString();
        }
        EXPECT_FALSE(rooms->horizontalScrollBar()->isVisible());
        // The same list again, so the second pass checks that the fitted columns survive a row
        // replacement.
        lobby().ReceiveMessage(kTwoRooms);
    }

    const int roomsWidth = rooms->width();
    const int usersWidth = m_view->usersList()->width();
    m_view->resize(1071, 516);
    // Widening the window by 300 must go wholly to the rooms list while the users list keeps its
    // width. The new layout lands through the event loop, so it is polled.
    EXPECT_TRUE(testing::waitUntil([&] { return rooms->width() == roomsWidth + 300; }))
        << rooms->width() << " from " << roomsWidth;
    EXPECT_EQ(m_view->usersList()->width(), usersWidth);
    EXPECT_EQ(rightEdge(rooms, kNotUsedColumn), rooms->viewport()->width());
}

TEST_F(LobbyViewTest, EveryControlFitsTheMinimumSize) {
    // The central widget's minimum hint must fit in 771 by 516, less the menu bar's height.
    m_view->setMinimumSize(771, 516);
    m_view->resize(771, 516);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    EXPECT_LE(m_view->centralWidget()->minimumSizeHint().width(), 771);
    EXPECT_LE(m_view->centralWidget()->minimumSizeHint().height(),
              516 - m_view->menuBar()->sizeHint().height());
    for (QWidget* widget : m_view->centralWidget()->findChildren<QWidget*>()) {
        // A list lays out its own headers and scroll bars.
        if (!widget->isVisible() || qobject_cast<QSplitterHandle*>(widget) != nullptr ||
            qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) != nullptr) {
            continue;
        }
        // What the layout must give it: its own minimum where set, else its hint.
        const int least =
            widget->minimumWidth() > 0 ? widget->minimumWidth() : widget->minimumSizeHint().width();
        EXPECT_GE(widget->width(), least)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        const int leastHeight = widget->minimumHeight() > 0 ? widget->minimumHeight()
                                                            : widget->minimumSizeHint().height();
        EXPECT_GE(widget->height(), leastHeight)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        // Labels must also reach their full size hint, so their text is never cut.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
}

TEST_F(LobbyViewTest, CutTextsShowWholeInATooltip) {
    // 80 Ws and 32 Ms are too wide for their columns at the minimum size, so both are cut.
    const QString longName(80, u'W');
    lobby().ReceiveMessage("NewRoomsListUpdate~1~s~1.2.3.4~0~" + longName +
                           "~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~7~8501~z");
    const QString longNickname(32, u'M');
    lobby().ReceiveMessage("UserListUpdate,2,bob," + longNickname);
    m_view->resize(771, 516);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    // Tips show at once, without an animation to wait for.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    // Sends a tooltip event at the centre of a cell and reads whatever tip became visible.
    auto tipAt = [](QTableView* view, int row, int column) {
        const QPoint at = view->visualRect(view->model()->index(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Texts that show whole get no tip (asked first: a tip going away stays a moment).
    QTableView* rooms = m_view->roomsList();
    EXPECT_EQ(tipAt(rooms, 0, kPlayersColumn), "");   // "1/8"
    EXPECT_EQ(tipAt(m_view->usersList(), 0, 0), "");  // "bob"
    EXPECT_EQ(tipAt(rooms, 0, kRoomNameColumn), longName);
    EXPECT_EQ(tipAt(m_view->usersList(), 1, 0), longNickname);
    QToolTip::hideText();
    // The In Game header carries its caption as a tip too.
    EXPECT_EQ(rooms->model()->headerData(kInGameColumn, Qt::Horizontal, Qt::ToolTipRole),
              "In Game");
}

TEST_F(LobbyViewTest, TheLogsScrollBarDrawsAHandleOnlyWhenThereIsSomethingToScroll) {
    m_view->resize(771, 516);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QScrollBar* bar = m_view->messageLog()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The share of the bar painted in the handle's green.
    auto handleShare = [bar] {
        const QImage image = bar->grab().toImage();
        qsizetype green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only exact matches of the green are counted, over the whole grabbed bar.
                green += image.pixelColor(x, y) == QColor(0x1f, 0x5f, 0x1f) ? 1 : 0;
            }
        }
        return double(green) / double(image.width() * image.height());
    };
    EXPECT_LT(handleShare(), 0.05);  // an empty log: no solid green block
    // 200 lines overflow the log at this size, so the bar gains a range, and waitUntil lets the
    // layout catch up.
    for (int i = 0; i < 200; ++i) {
        lobby().log().append(QStringLiteral("line %1").arg(i));
    }
    ASSERT_TRUE(testing::waitUntil([&] { return bar->maximum() > 0; }));
    const double share = handleShare();
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 0.5);  // a handle, not the whole bar
}

TEST_F(LobbyViewTest, AHeaderClickSortsAndTheSortOutlivesTheNextList) {
    const QString threeRooms = QStringLiteral(
        "NewRoomsListUpdate~3~s~1.1.1.1~0~beta~Duke Nukem 3D~hDuke~10/16~E1L1~DM~2~No~1~8501~z"
        "~s~2.2.2.2~0~Alpha~Duke Nukem 3D~hDuke~2/8~E1L1~DM~2~No~2~8502~z"
        "~s~3.3.3.3~1~gamma~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~3~8503~z");
    lobby().ReceiveMessage(threeRooms);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTableView* rooms = m_view->roomsList();
    auto column = [rooms](int column) { return shownColumn(rooms, column); };
    EXPECT_EQ(column(kRoomNameColumn), (QStringList{"beta", "Alpha", "gamma"}));  // as sent

    QHeaderView* header = rooms->horizontalHeader();
    auto clickHeader = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, 5));
    };
    clickHeader(kRoomNameColumn);
    EXPECT_EQ(column(kRoomNameColumn), (QStringList{"Alpha", "beta", "gamma"}));
    // As numbers the order is 1/8, 2/8, 10/16. As text, 10/16 would sort between 1/8 and 2/8.
    clickHeader(kPlayersColumn);  // numbers sort as numbers
    EXPECT_EQ(column(kPlayersColumn), (QStringList{"1/8", "2/8", "10/16"}));

    // The next list comes in the server's order and is shown in the chosen one; a join takes
    // the room of the row shown.
    lobby().ReceiveMessage(threeRooms);
    EXPECT_EQ(column(kPlayersColumn), (QStringList{"1/8", "2/8", "10/16"}));
    // Row 1 in the players sort is Alpha's 2/8 room, at 2.2.2.2.
    rooms->selectRow(1);
    QTest::keyClick(rooms, Qt::Key_Return);
    EXPECT_EQ(m_program->joinTarget().hostAddress, "2.2.2.2");
    EXPECT_TRUE(lobby().join().isJoinWatchRunning());
}

TEST_F(LobbyViewTest, TheViewMenusFiltersHideRowsAndTheSelectedRoomOutlivesEachList) {
    const QString threeRooms = QStringLiteral(
        "NewRoomsListUpdate~3~s~1.1.1.1~0~beta~Duke Nukem 3D~hDuke~8/8~E1L1~DM~2~No~1~8501~z"
        "~s~2.2.2.2~0~Alpha~Blood Game~NBlood~2/8~E1L1~DM~2~No~2~8502~z"
        "~s~3.3.3.3~1~gamma~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~Yes~3~8503~z");
    lobby().ReceiveMessage(threeRooms);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QTableView* rooms = m_view->roomsList();
    auto names = [rooms] { return shownColumn(rooms, kRoomNameColumn); };
    // Through the menu bar's actions, as a click would trigger them.
    auto trigger = [this](const QStringList& path) {
        QList<QAction*> actions = m_view->findChild<QMenuBar*>()->actions();
        QAction* found = nullptr;
        for (const QString& caption : path) {
            found = nullptr;
            for (QAction* action : actions) {
                if (action->text().remove(u'&') == caption) {
                    found = action;
                }
            }
            if (!found) {
                return false;
            }
            actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
        }
        found->trigger();
        return true;
    };

    // The selected room stays selected through the next list, wherever its row lands.
    rooms->selectRow(1);
    lobby().ReceiveMessage(threeRooms);
    ASSERT_EQ(rooms->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rooms->selectionModel()->selectedRows(kRoomNameColumn).at(0).data().toString(),
              "Alpha");

    // beta is 8/8, so hiding full rooms leaves Alpha and gamma.
    ASSERT_TRUE(trigger({"View", "Hide full rooms"}));
    EXPECT_EQ(names(), (QStringList{"Alpha", "gamma"}));
    // gamma carries Yes, so hiding rooms in game leaves only Alpha.
    ASSERT_TRUE(trigger({"View", "Hide rooms in game"}));
    EXPECT_EQ(names(), (QStringList{"Alpha"}));
    EXPECT_TRUE(rooms->model()
                    ->headerData(kRoomNameColumn, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .endsWith("1 of 3 rooms shown"));
    EXPECT_TRUE(lobby().log().lines().contains("1 of 3 rooms shown."));
    // Alpha is a Blood Game room, so the Duke Nukem 3D filter leaves no rows.
    ASSERT_TRUE(trigger({"View", "Game", "Duke Nukem 3D"}));
    EXPECT_EQ(names(), QStringList{});
    ASSERT_TRUE(trigger({"View", "Game", "All games"}));
    // Triggering each filter a second time turns it off, which restores all three rooms in the
    // sent order.
    ASSERT_TRUE(trigger({"View", "Hide full rooms"}));
    ASSERT_TRUE(trigger({"View", "Hide rooms in game"}));
    EXPECT_EQ(names(), (QStringList{"beta", "Alpha", "gamma"}));
    EXPECT_TRUE(lobby().log().lines().contains("All rooms shown."));
}

TEST_F(LobbyViewTest, TabLeavesTheRoomsList) {
    lobby().ReceiveMessage(kTwoRooms);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    QTableView* rooms = m_view->roomsList();
    rooms->setFocus();
    rooms->selectRow(0);
    // Tab moves the focus on without changing the current row.
    QTest::keyClick(rooms, Qt::Key_Tab);
    EXPECT_FALSE(rooms->hasFocus());
    EXPECT_EQ(rooms->currentIndex().row(), 0);
}

TEST_F(LobbyViewTest, ManualJoinTakesDigitsOnlyForThePortAndConnects) {
    ManualJoinView view(m_program->manualJoinWindow(), m_view.get());
    m_program->manualJoinWindow().show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.ipAddressField()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(view.portField()->text(), QStringLiteral("8501"));
    view.portField()->clear();
    // Both the view's field and the window's field are emptied, so the typed digits are all the
    // port holds.
    m_program->manualJoinWindow().portField().setText(QString());
    // Letters, the dash and the colon are dropped, and the port holds 90012, the first five of the
    // six digits typed.
    QTest::keyClicks(view.portField(), QStringLiteral("9a0-0:1x23"));
    EXPECT_EQ(m_program->manualJoinWindow().portField().text(), QStringLiteral("90012"));
    // Connect hides the manual join view and shows the room window, aimed at that port.
    view.connectButton()->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(m_program->roomWindow().isShown());
    EXPECT_EQ(m_program->roomWindow().joinTarget().roomPort, QStringLiteral("90012"));
}

}  // namespace
}  // namespace quorvane
