/*
 * Gives the users list a one-action context menu that makes the chosen nickname a buddy or no
 * longer one. addBuddiesMenu turns on custom context menus and sends each request to
 * openBuddiesMenu. That function takes the row under the pointer, or the current row when there is
 * none, and reads the nickname from column 0 of lobby.users(). It then pops up a menu that deletes
 * itself once closed.
 */
#include "views/BuddiesMenu.h"

#include "elements/Table.h"
#include "lobby/Lobby.h"

#include <QMenu>
#include <QTableView>

namespace quorvane {

namespace {

const QString kNotUniqueTip = QStringLiteral(
    "Nicknames are not unique on the master server: anyone signed in under this nickname "
    "counts as this buddy.");

void openBuddiesMenu(QTableView* users, Lobby& lobby, QPoint at) {
    QModelIndex index = users->indexAt(at);
    QPoint place = at;
    if (!index.isValid()) {
        // From the keyboard the menu opens on the current row, wherever the pointer is.
        index = users->currentIndex();
        place = users->visualRect(index).center();
    }
    const QString nickname = index.isValid() ? lobby.users().cell(index.row(), 0) : QString();
    // No valid row, or an empty nickname cell, opens no menu at all.
    if (nickname.isEmpty()) {
        return;
    }
    auto* menu = new QMenu(users);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    QAction* action = nullptr;
    if (lobby.buddies().contains(nickname)) {
        action = menu->addAction(QString::fromLatin1(kRemoveBuddyCaption), users,
                                 [&lobby, nickname] { lobby.buddies().remove(nickname); });
    } else {
        action = menu->addAction(QString::fromLatin1(kAddBuddyCaption), users,
                                 [&lobby, nickname] { lobby.buddies().add(nickname); });
        // Adding is greyed out once the list already holds Buddies::kMaxBuddies names; removing is
        // never limited.
        action->setEnabled(lobby.buddies().list().size() < Buddies::kMaxBuddies);
    }
    action->setToolTip(kNotUniqueTip);
    menu->popup(users->viewport()->mapToGlobal(place));
}

}  // namespace

void addBuddiesMenu(QTableView* users, Lobby& lobby) {
    users->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(users, &QWidget::customContextMenuRequested, users,
                     [users, &lobby](QPoint at) { openBuddiesMenu(users, lobby, at); });
}

}  // namespace quorvane
