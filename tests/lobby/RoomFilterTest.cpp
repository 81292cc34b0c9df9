// The rooms list's filters: which rows each hides, what the menu ticks, the count the player is
// told, and that the choice outlives the program.
#include "LobbyFixture.h"

#include "core/ConfigStore.h"
#include "elements/MenuEntry.h"
#include "elements/Table.h"
#include "lobby/RoomFilter.h"
#include "lobby/RoomsList.h"

namespace quorvane::testing {
namespace {

// Builds a full-width row that fills only the columns the filters read, plus a fixed room name.
// All other cells stay empty.
QStringList row(const QString& game, const QString& port, const QString& players,
                const QString& inGame) {
    QStringList cells(kRoomsColumnCount);
    cells[kRoomNameColumn] = QStringLiteral("room");
    cells[kGameColumn] = game;
    cells[kSourcePortColumn] = port;
    cells[kPlayersColumn] = players;
    cells[kInGameColumn] = inGame;
    return cells;
}

class RoomFilterTest : public SandboxTest {
  protected:
    // Each RoomFilter built on this store reads its choices from the file and writes them back.
    // The second test relies on this.
    ConfigStore m_config{sandboxPath(QStringLiteral("quorv.cfg"))};
};

TEST_F(RoomFilterTest, EachFilterHidesItsRoomsAndOnlyThose) {
    const QStringList dukeOpen = row("Duke Nukem 3D", "hDuke", "2/8", "No");
    const QStringList dukeFull = row("Duke Nukem 3D", "NetDuke32", "8/8", "No");
    const QStringList bloodInGame = row("Blood Game", "NBlood", "3/4", "Yes");
    const QStringList oddPlayers = row("Duke Nukem 3D", "hDuke", "full", "No");

    struct Case {
        const char* what;
        std::function<void(RoomFilter&)> set;
        // dukeOpen, dukeFull, bloodInGame, oddPlayers, dukeOpen as a private room
        std::array<bool, 5> shown;
    };
    // The results trace the filter rules. "Blood only" also hides the private Duke row. "full
    // hidden" hides only 8/8, keeping 3/4 and the unparsable "full". "in game hidden" hides only
    // the row marked Yes. Naming a game that no row has hides nothing.
    const Case cases[] = {
        {"nothing", [](RoomFilter&) {}, {true, true, true, true, true}},
        {"Duke only", [](RoomFilter& f) { f.setGame("Duke Nukem 3D"); },
         {true, true, false, true, true}},
        {"Blood only", [](RoomFilter& f) { f.setGame("Blood Game"); },
         {false, false, true, false, false}},
        {"NetDuke32 only", [](RoomFilter& f) { f.setSourcePort("NetDuke32"); },
         {false, true, false, false, false}},
        {"full hidden", [](RoomFilter& f) { f.setHideFull(true); },
         {true, false, true, true, true}},
        {"private hidden", [](RoomFilter& f) { f.setHidePrivate(true); },
         {true, true, true, true, false}},
        {"in game hidden", [](RoomFilter& f) { f.setHideInGame(true); },
         {true, true, false, true, true}},
        {"a game nobody offers is no filter", [](RoomFilter& f) { f.setGame("Shadow Warrior"); },
         {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // Built fresh for every case, but on the same config file, so it starts with whatever the
        // previous case left saved. That is why each case is undone at the end of the loop.
        RoomFilter filter(m_config);
        c.set(filter);
        // The fifth check reuses dukeOpen's cells and passes true. The private flag comes from
        // this argument, not from the row.
        const std::array<bool, 5> shown{filter.accepts(dukeOpen, false),
                                        filter.accepts(dukeFull, false),
                                        filter.accepts(bloodInGame, false),
                                        filter.accepts(oddPlayers, false),
                                        filter.accepts(dukeOpen, true)};
        EXPECT_EQ(shown, c.shown) << c.what;
        // Undo for the next case: each case starts from a file with no filter.
        filter.setGame({});
        filter.setSourcePort({});
        filter.setHideFull(false);
        filter.setHidePrivate(false);
        filter.setHideInGame(false);
    }
}

// The inner block destroys the first filter and its menu before a second filter reads the same
// file, as a restarted program would.
TEST_F(RoomFilterTest, TheMenuTicksOneChoiceOfEachKindAndTheChoiceOutlivesTheProgram) {
    {
        RoomFilter filter(m_config);
        MenuEntry view(QStringLiteral("View"));
        filter.addMenuEntries(view);
        MenuEntry* game = view.find(QStringLiteral("Game"));
        ASSERT_NE(game, nullptr);
        // With nothing chosen yet, "All games" is the ticked game entry.
        EXPECT_TRUE(game->find(QStringLiteral("All games"))->isChecked());

        game->find(QStringLiteral("Blood Game"))->choose();
        EXPECT_EQ(filter.game(), "Blood Game");
        EXPECT_TRUE(game->find(QStringLiteral("Blood Game"))->isChecked());
        EXPECT_FALSE(game->find(QStringLiteral("All games"))->isChecked());
        // Choosing the ticked entry again keeps it ticked: one of them always is.
        game->find(QStringLiteral("Blood Game"))->choose();
        EXPECT_TRUE(game->find(QStringLiteral("Blood Game"))->isChecked());

        MenuEntry* hideFull = view.find(QStringLiteral("Hide full rooms"));
        ASSERT_NE(hideFull, nullptr);
        // Hide full rooms is a checkable toggle, unlike the Game entries, which work as one ticked
        // choice out of several.
        EXPECT_TRUE(hideFull->isCheckable());
        hideFull->choose();
        EXPECT_TRUE(filter.hidesFull());
        EXPECT_TRUE(hideFull->isChecked());
    }
    // Built on the same file after the first filter is gone. Only the two choices made above come
    // back; hide-private stays off.
    RoomFilter again(m_config);
    EXPECT_EQ(again.game(), "Blood Game");
    EXPECT_TRUE(again.hidesFull());
    EXPECT_FALSE(again.hidesPrivate());
    MenuEntry view(QStringLiteral("View"));
    again.addMenuEntries(view);
    EXPECT_TRUE(view.find(QStringLiteral("Game"))->find(QStringLiteral("Blood Game"))->isChecked());
    EXPECT_TRUE(view.find(QStringLiteral("Hide full rooms"))->isChecked());
}

TEST_F(RoomFilterTest, TheCountIsToldOnlyWhileAFilterHidesRooms) {
    // Three rows: an open Duke room, a Blood room marked private by its padlock image, and a Blood
    // room that is in game.
    Table rooms(roomsListHeaders());
    rooms.addRow(row("Duke Nukem 3D", "hDuke", "2/8", "No"));
    rooms.addRow(row("Blood Game", "NBlood", "1/4", "No"), kPadlockImage);
    rooms.addRow(row("Blood Game", "NBlood", "1/4", "Yes"));
    RoomFilter filter(m_config);
    EXPECT_EQ(filter.shownText(rooms), QString());
    filter.setHideInGame(true);
    // Worked count: hiding in-game rooms removes the third row, leaving 2 of 3.
    EXPECT_EQ(filter.shownText(rooms), "2 of 3 rooms shown");
    filter.setHidePrivate(true);
    // Hiding private rooms also removes the padlocked second row, leaving 1 of 3. The padlock
    // image is what marks a row private to shownText.
    EXPECT_EQ(filter.shownText(rooms), "1 of 3 rooms shown");
    filter.setGame("Duke Nukem 3D");  // hides nothing more
    EXPECT_EQ(filter.shownText(rooms), "1 of 3 rooms shown");
    filter.setHidePrivate(false);
    filter.setHideInGame(false);
    filter.setGame({});
    // With every filter cleared again, the text goes back to empty.
    EXPECT_EQ(filter.shownText(rooms), QString());
}

}  // namespace
}  // namespace quorvane::testing
