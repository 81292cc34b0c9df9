// Buddies: kept in our own section of quorv.cfg, listed first and in bold, announced when they
// sign in, and their rooms set apart in the rooms list.
#include "LobbyFixture.h"

#include "core/ConfigSections.h"
#include "lobby/Buddies.h"

namespace quorvane::testing {
namespace {

// Checks the buddy list and how the lobby uses it. The list is stored comma-separated under
// Buddies in the config's kQuorvane section. It accepts only some names and only up to
// Buddies::kMaxBuddies of them. Tests either build a Buddies over the fixture's config or use the
// lobby's own. They feed server lines through receive or UpdateTheRooms, then read back user
// order, bold rows, log lines and emphasised rooms.
class BuddiesTest : public LobbyFixture {
  protected:
    // Column 0 of every emphasised row in the users table, in table order.
    QStringList boldUsers() const {
        QStringList names;
        for (int row = 0; row < m_lobby->users().rowCount(); ++row) {
            if (m_lobby->users().isEmphasised(row)) {
                names.append(m_lobby->users().cell(row, 0));
            }
        }
        return names;
    }
};

TEST_F(BuddiesTest, TheListIsKeptInOurSectionAndRefusesWhatTheMasterWouldNot) {
    Buddies buddies(*m_config);
    EXPECT_TRUE(buddies.add(QStringLiteral("bob")));
    EXPECT_TRUE(buddies.add(QStringLiteral("Carol the Great")));
    // A repeat, a one-letter name, a comma (the stored separator), a tilde, and the empty name are
    // all refused.
    for (const char* refused : {"bob", "x", "a,b", "a~b", ""}) {
        EXPECT_FALSE(buddies.add(QString::fromLatin1(refused))) << refused;
    }
    EXPECT_EQ(m_config->readText(configsection::kQuorvane, QStringLiteral("Buddies")),
              QStringLiteral("bob,Carol the Great"));
    // A fresh Buddies over the same config reads the list back in the order it was added.
    EXPECT_EQ(Buddies(*m_config).list(), (QStringList{"bob", "Carol the Great"}));
    EXPECT_TRUE(buddies.remove(QStringLiteral("bob")));
    EXPECT_FALSE(buddies.remove(QStringLiteral("bob")));
    EXPECT_EQ(Buddies(*m_config).list(), QStringList{"Carol the Great"});

    // A hand-edited file: what could never sign in is passed over, and so are repeats.
    ASSERT_TRUE(m_config->writeText(configsection::kQuorvane, QStringLiteral("Buddies"),
                                    QStringLiteral("dan,,x,dan,eve")));
    // The existing object sees the hand edit. From "dan,,x,dan,eve", the empty entry, x and the
    // second dan are dropped.
    EXPECT_EQ(buddies.list(), (QStringList{"dan", "eve"}));
}

TEST_F(BuddiesTest, AFullListTakesNoMore) {
    QStringList many;
    for (int i = 0; i < Buddies::kMaxBuddies + 10; ++i) {
        many.append(QStringLiteral("player%1").arg(i));
    }
    ASSERT_TRUE(
        m_config->writeText(configsection::kQuorvane, QStringLiteral("Buddies"), many.join(u',')));
    Buddies buddies(*m_config);
    // Of the stored kMaxBuddies + 10 names, only kMaxBuddies are listed, and a new name is
    // refused.
    EXPECT_EQ(buddies.list().size(), Buddies::kMaxBuddies);
    EXPECT_FALSE(buddies.add(QStringLiteral("newcomer")));
}

TEST_F(BuddiesTest, BuddiesComeFirstInBoldAndTheOthersKeepTheServersOrder) {
    ASSERT_TRUE(m_lobby->buddies().add(QStringLiteral("dave")));
    signIn();
    receive({QStringLiteral("UserListUpdate,5,alice,bob,dave,carol,dave")});
    // Both dave rows come first and bold, so duplicates are kept. The others stay in the server's
    // order.
    EXPECT_EQ(userNames(), (QStringList{"dave", "dave", "alice", "bob", "carol"}));
    EXPECT_EQ(boldUsers(), (QStringList{"dave", "dave"}));

    // A change to the list shows at once, without waiting for the server's next list.
    ASSERT_TRUE(m_lobby->buddies().add(QStringLiteral("carol")));
    EXPECT_EQ(userNames(), (QStringList{"dave", "carol", "dave", "alice", "bob"}));
    ASSERT_TRUE(m_lobby->buddies().remove(QStringLiteral("dave")));
    // Removing dave moves both of his rows behind the others, unbolded.
    EXPECT_EQ(userNames(), (QStringList{"carol", "alice", "bob", "dave", "dave"}));
    EXPECT_EQ(boldUsers(), QStringList{"carol"});

    // The timed list replaces the whole list: dave is gone and carol still comes first.
    receive({QStringLiteral("UpdateTimedUserList~3~bob~carol~erin")});
    EXPECT_EQ(userNames(), (QStringList{"carol", "bob", "erin"}));
    EXPECT_EQ(boldUsers(), QStringList{"carol"});
}

TEST_F(BuddiesTest, ABuddySigningInIsAnnouncedOnceAndOnlyThen) {
    ASSERT_TRUE(m_lobby->buddies().add(QStringLiteral("dave")));
    ASSERT_TRUE(m_lobby->buddies().add(QStringLiteral("erin")));
    QSignalSpy signedIn(m_lobby.get(), &Lobby::buddySignedIn);
    signIn();
    auto online = [this] { return m_lobby->log().lines().filter(QStringLiteral(" is online.")); };

    // Already there when we sign in: the list shows it, the log does not call it news.
    receive({QStringLiteral("UserListUpdate,2,alice,erin")});
    EXPECT_TRUE(online().isEmpty());
    receive({QStringLiteral("UserListUpdate,3,alice,erin,bob")});  // not a buddy
    EXPECT_TRUE(online().isEmpty());
    receive({QStringLiteral("UserListUpdate,4,alice,erin,bob,dave")});
    // Only dave, who was absent from the previous list, is announced; erin was there from the
    // start.
    EXPECT_EQ(online(), QStringList{"dave is online."});
    receive({QStringLiteral("UpdateTimedUserList~4~alice~erin~bob~dave")});  // still there
    EXPECT_EQ(online().size(), 1);
    receive({QStringLiteral("UserListUpdate,2,alice,bob")});
    receive({QStringLiteral("UpdateTimedUserList~4~alice~bob~dave~erin")});
    // After both left, the timed list brings them back. dave is announced a second time and erin
    // for the first time, and this third announcement is also the third signal.
    EXPECT_EQ(online(), (QStringList{"dave is online.", "dave is online.", "erin is online."}));
    ASSERT_EQ(signedIn.size(), 3);
    EXPECT_EQ(signedIn.at(2).at(0).toString(), QStringLiteral("erin"));
}

TEST_F(BuddiesTest, RoomsHostedByABuddyStandOut) {
    // A NewRoomsListUpdate row whose first field is the host; the third room has no host.
    auto room = [](const QString& host, const QString& name) {
        return host + QStringLiteral("~1.2.3.4~0~") + name +
               QStringLiteral("~Blood Game~NBlood~1/8~b.map~~~No~7~8501~z");
    };
    ASSERT_TRUE(m_lobby->buddies().add(QStringLiteral("dave")));
    m_lobby->UpdateTheRooms(QStringLiteral("NewRoomsListUpdate~3~") + room("bob", "first") + "~" +
                            room("dave", "second") + "~" + room("", "third"));
    ASSERT_EQ(m_lobby->rooms().rowCount(), 3);
    EXPECT_FALSE(m_lobby->isBuddyRoom(0));
    EXPECT_TRUE(m_lobby->isBuddyRoom(1));
    EXPECT_FALSE(m_lobby->isBuddyRoom(2));
    EXPECT_TRUE(m_lobby->rooms().isEmphasised(1));
    EXPECT_FALSE(m_lobby->rooms().isEmphasised(0));
    // The cell in column 3 of the buddy's room reports the emphasis role too, not only column 0.
    EXPECT_EQ(m_lobby->rooms().data(m_lobby->rooms().index(1, 3), Table::kEmphasisRole), true);

    // Adding or removing a buddy re-marks the shown rooms at once, without a new rooms list.
    ASSERT_TRUE(m_lobby->buddies().add(QStringLiteral("bob")));
    EXPECT_TRUE(m_lobby->rooms().isEmphasised(0));
    ASSERT_TRUE(m_lobby->buddies().remove(QStringLiteral("dave")));
    EXPECT_FALSE(m_lobby->rooms().isEmphasised(1));
}

}  // namespace
}  // namespace quorvane::testing
