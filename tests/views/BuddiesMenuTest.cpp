// The users list's context menu makes a nickname a buddy and back, and buddies show in bold
// at the top of the list; a buddy's room is bold in the rooms list.
#include "views/BuddiesMenu.h"
#include "views/MainWindowViewFixture.h"

#include "lobby/Lobby.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QTableView>

#include <memory>

namespace quorvane {
namespace {

// Fixture that supplies m_view and m_program. The helpers read the users list through its model,
// in the order and fonts the screen shows.
class BuddiesMenuTest : public testing::MainWindowViewFixture {
  protected:
    // Opens the menu on a row of the users list as the keyboard does; it holds one entry.
    std::unique_ptr<QMenu> openMenu(int row) {
        QTableView* users = m_view->usersList();
        users->setCurrentIndex(users->model()->index(row, 0));
        Q_EMIT users->customContextMenuRequested(QPoint(-1, -1));
        // The menu is found as a child of the list and the unique_ptr owns it from here, so
        // resetting it deletes that menu and a later findChild cannot return it again.
        std::unique_ptr<QMenu> menu(users->findChild<QMenu*>());
        // A menu with any other number of entries comes back as null, so the test's ASSERT_NE
        // stops it instead of triggering the wrong action.
        if (menu && menu->actions().size() != 1) {
            menu.reset();
        }
        return menu;
    }

    QStringList shownUsers() const {
        QStringList names;
        const QAbstractItemModel* model = m_view->usersList()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // A bold font marks a buddy, and the row is written with a leading "*": carol as a
            // buddy reads "*carol".
            const bool bold = model->data(index, Qt::FontRole).value<QFont>().bold();
            names.append((bold ? QStringLiteral("*") : QString()) + index.data().toString());
        }
        return names;
    }
};

TEST_F(BuddiesMenuTest, TheMenuAddsAndRemovesTheRowsNicknameAndSaysNicknamesAreNotUnique) {
    Lobby& lobby = m_program->lobby();
    // A count, then the nicknames, which are shown in that order.
    lobby.ClientUpdateUserList(QStringLiteral("UserListUpdate,3,alice,bob,carol"));
    ASSERT_EQ(shownUsers(), (QStringList{"alice", "bob", "carol"}));

    auto menu = openMenu(2);
    ASSERT_NE(menu, nullptr);
    QAction* add = menu->actions().first();
    EXPECT_EQ(add->text(), QString::fromLatin1(kAddBuddyCaption));
    EXPECT_TRUE(add->toolTip().contains(QStringLiteral("not unique")))
        << add->toolTip().toStdString();
    add->trigger();
    // carol moves from row 2 to row 0 and turns bold, and she is the lobby's only buddy.
    EXPECT_EQ(shownUsers(), (QStringList{"*carol", "alice", "bob"}));
    EXPECT_EQ(lobby.buddies().list(), QStringList{"carol"});

    // Deletes the first menu before the next one opens, so findChild can only find the new one.
    menu.reset();
    // Row 0 is now carol, so the single entry offered is the remove caption.
    menu = openMenu(0);
    ASSERT_NE(menu, nullptr);
    QAction* remove = menu->actions().first();
    EXPECT_EQ(remove->text(), QString::fromLatin1(kRemoveBuddyCaption));
    remove->trigger();
    EXPECT_EQ(shownUsers(), (QStringList{"alice", "bob", "carol"}));
    EXPECT_TRUE(lobby.buddies().list().isEmpty());
}

TEST_F(BuddiesMenuTest, ABuddysRoomIsBoldInTheRoomsList) {
    Lobby& lobby = m_program->lobby();
    // dave is made a buddy before the rooms arrive. The second room's host field is dave and its
    // name is Daves.
    ASSERT_TRUE(lobby.buddies().add(QStringLiteral("dave")));
    lobby.UpdateTheRooms(QStringLiteral(
        "NewRoomsListUpdate~2~bob~1.2.3.4~0~Plain~Blood Game~NBlood~1/8~b.map~~~No~7~8501~z~"
        "dave~1.2.3.5~0~Daves~Blood Game~NBlood~1/8~b.map~~~No~8~8501~z"));
    const QAbstractItemModel* rooms = m_view->roomsList()->model();
    ASSERT_EQ(rooms->rowCount(), 2);
    // Each row is judged by its own name rather than by its position, so the check holds whatever
    // order the list shows.
    for (int row = 0; row < 2; ++row) {
        const QModelIndex name = rooms->index(row, 1);
        EXPECT_EQ(rooms->data(name, Qt::FontRole).value<QFont>().bold(),
                  name.data().toString() == QStringLiteral("Daves"))
            << name.data().toString().toStdString();
    }
}

}  // namespace
}  // namespace quorvane
