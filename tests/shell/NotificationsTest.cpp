// What the player is told while the program is in the background: which kinds are on (the
// Settings > Notifications switches and their defaults), nothing while a window of ours is
// active, one note per kind per pause, and the events of the lobby that raise them.
#include "shell/Notifications.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/Timing.h"
#include "elements/MenuEntry.h"
#include "fakes/RecordingNotifier.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/Buddies.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

namespace quorvane {
namespace {

using testing::RecordingNotifier;

// Every notification kind, so the loops cover each switch and each case.
constexpr NotificationKind kAllKinds[] = {
    NotificationKind::RoomMembers, NotificationKind::EveryoneReady, NotificationKind::HostLaunched,
    NotificationKind::Mention, NotificationKind::BuddySignedIn};

class NotificationsTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Each test gets its own config file in the sandbox, which Buddies and Notifications read
        // and write.
        m_config = std::make_unique<ConfigStore>(sandboxPath(QStringLiteral("quorv.cfg")));
        m_buddies = std::make_unique<Buddies>(*m_config);
        // The switches are looked up under this Settings entry, so it is added before
        // Notifications is built.
        m_menuBar.add(QStringLiteral("Settings"));
        m_notifications = makeNotifications();
        // Shrinks timed pauses to a hundredth so the pause test waits only milliseconds. TearDown
        // puts the scale back to 1.0 for later tests.
        timing::setTimeScaleForTests(0.01);
    }
    void TearDown() override { timing::setTimeScaleForTests(1.0); }

    std::unique_ptr<Notifications> makeNotifications() {
        return std::make_unique<Notifications>(*m_config, *m_buddies, m_menuBar, &m_notifier);
    }
    MenuEntry* switchFor(NotificationKind kind) {
        MenuEntry* menu = m_menuBar.find(QStringLiteral("Settings"))
                              ->find(QString::fromLatin1(Notifications::kMenuCaption));
        return menu ? menu->find(Notifications::caption(kind)) : nullptr;
    }

    std::unique_ptr<ConfigStore> m_config;
    std::unique_ptr<Buddies> m_buddies;
    MenuEntry m_menuBar{QString()};
    RecordingNotifier m_notifier;
    std::unique_ptr<Notifications> m_notifications;
};

TEST_F(NotificationsTest, OnlyAKindThatIsOnSpeaksAndOnlyWhileTheProgramIsInTheBackground) {
    // The buddy kind starts on only while the list has someone, so a buddy is added first. setOn
    // then sets each kind explicitly in every case.
    ASSERT_TRUE(m_buddies->add(QStringLiteral("dave")));  // the buddy kind is on with buddies
    QSignalSpy told(m_notifications.get(), &Notifications::told);
    for (const NotificationKind kind : kAllKinds) {
        for (const bool active : {true, false}) {
            for (const bool on : {true, false}) {
                // Each case is the first of its kind since a new start: no pause holds it back.
                m_notifications = makeNotifications();
                QSignalSpy toldHere(m_notifications.get(), &Notifications::told);
                m_notifications->setOn(kind, on);
                m_notifications->setProgramActive(active);
                m_notifier.notes.clear();
                // A note is expected only when the kind is on and no window of the program is
                // active, which is one case in four for each kind.
                const bool expected = on && !active;
                EXPECT_EQ(m_notifications->raise(kind, QStringLiteral("body")), expected)
                    << Notifications::caption(kind).toStdString() << " active " << active << " on "
                    << on;
                EXPECT_EQ(m_notifier.notes.size(), expected ? 1 : 0);
                EXPECT_EQ(toldHere.size(), expected ? 1 : 0);
            }
        }
    }
}

TEST_F(NotificationsTest, AllKindsStartOnButTheBuddyKindWhichFollowsTheBuddiesList) {
    for (const NotificationKind kind : kAllKinds) {
        MenuEntry* entry = switchFor(kind);
        ASSERT_NE(entry, nullptr) << Notifications::caption(kind).toStdString();
        EXPECT_TRUE(entry->isCheckable());
        const bool expected = kind != NotificationKind::BuddySignedIn;
        EXPECT_EQ(m_notifications->isOn(kind), expected);
        EXPECT_EQ(entry->isChecked(), expected);
    }
    // Until the player chooses, the buddy switch follows the list: checked with a buddy, unchecked
    // once the list is empty.
    MenuEntry* buddy = switchFor(NotificationKind::BuddySignedIn);
    ASSERT_TRUE(m_buddies->add(QStringLiteral("dave")));
    EXPECT_TRUE(buddy->isChecked());
    ASSERT_TRUE(m_buddies->remove(QStringLiteral("dave")));
    EXPECT_FALSE(buddy->isChecked());

    // Once the player has chosen, the choice holds whatever the buddies list does, and it is
    // remembered in our section of the file.
    buddy->choose();
    EXPECT_TRUE(buddy->isChecked());
    MenuEntry* mention = switchFor(NotificationKind::Mention);
    mention->choose();
    EXPECT_FALSE(mention->isChecked());
    // The choice is stored as the text "0" under the program's own section.
    EXPECT_EQ(m_config->readText(configsection::kQuorvane, QStringLiteral("Notify Mention")),
              QStringLiteral("0"));
    // A fresh Notifications reads both choices back, and the buddy switch stays on even with an
    // empty list.
    const Notifications again(*m_config, *m_buddies, m_menuBar, &m_notifier);
    EXPECT_FALSE(again.isOn(NotificationKind::Mention));
    EXPECT_TRUE(again.isOn(NotificationKind::BuddySignedIn));
}

TEST_F(NotificationsTest, AKindSaysNothingMoreUntilItsPauseHasPassed) {
    m_notifications->setProgramActive(false);
    EXPECT_TRUE(m_notifications->raise(NotificationKind::Mention, QStringLiteral("one")));
    EXPECT_FALSE(m_notifications->raise(NotificationKind::Mention, QStringLiteral("flood")));
    // The pause is kept per kind: a different kind still speaks right after.
    EXPECT_TRUE(m_notifications->raise(NotificationKind::RoomMembers, QStringLiteral("other")));
    // Waits the scaled minimum gap plus a 20 ms margin, so the Mention pause has surely passed.
    testing::pumpEvents(std::chrono::milliseconds(timing::scaled(Notifications::kMinimumGap) + 20));
    EXPECT_TRUE(m_notifications->raise(NotificationKind::Mention, QStringLiteral("later")));
    // Three notes ("one", "other", "later"); "flood" was held back.
    EXPECT_EQ(m_notifier.notes.size(), 3);
}

TEST(MentionTest, ANicknameCountsAsAWordOfItsOwnInAnyCase) {
    struct Case {
        const char* text;
        const char* nickname;
        bool named;
    };
    // The name is matched without regard to case, as a whole word. Punctuation next to it is a
    // boundary and letters are not. A whole-word match counts even after a partial one, as in
    // "malice and alice". Empty text or an empty nickname never matches, and a nickname containing
    // blanks is matched as a whole.
    const Case cases[] = {
        {"hi alice", "alice", true},
        {"ALICE, ready?", "alice", true},
        {"(alice)", "alice", true},
        {"alicea is here", "alice", false},
        {"malice", "alice", false},
        {"malice and alice", "alice", true},
        {"ping Build-game player now", "Build-game player", true},
        {"", "alice", false},
        {"anything", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mentions(QString::fromLatin1(c.text), QString::fromLatin1(c.nickname)), c.named)
            << c.text << " / " << c.nickname;
    }
}

// The lobby's events, as the program wires them.
class LobbyNotificationsTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ProgramOptions options{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}};
        options.notifier = &m_notifier;
        m_program = std::make_unique<Program>(options, m_dialogs);
        m_program->lobby().nickname().setText(QStringLiteral("alice"));
        // The program is put in the background from the start, so every event that qualifies
        // reaches the notifier.
        m_program->notifications().setProgramActive(false);
    }

    RecordingNotifier m_notifier;
    testing::ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
};

TEST_F(LobbyNotificationsTest, SomeoneElseNamingMeInChatAndABuddySigningInAreTold) {
    Lobby& lobby = m_program->lobby();
    // A message from oneself that contains one's own name raises nothing, and neither does a
    // message that names no one.
    lobby.ClientDisplayChatMessages(QStringLiteral("alice"), QStringLiteral("alice was here"));
    lobby.ClientDisplayChatMessages(QStringLiteral("bob"), QStringLiteral("nobody named"));
    EXPECT_TRUE(m_notifier.notes.isEmpty()) << m_notifier.notes.join(u'\n').toStdString();
    // The note is the title, then " | ", then "sender: message".
    lobby.ClientDisplayChatMessages(QStringLiteral("bob"), QStringLiteral("Alice, join us"));
    EXPECT_EQ(m_notifier.notes,
              QStringList{QStringLiteral("You were named in chat | bob: Alice, join us")});

    ASSERT_TRUE(lobby.buddies().add(QStringLiteral("dave")));
    // The first list holds only alice; dave appears in the second update, which raises the sign-in
    // note.
    lobby.ClientUpdateUserList(QStringLiteral("UserListUpdate,1,alice"));
    lobby.ClientUpdateUserList(QStringLiteral("UserListUpdate,2,alice,dave"));
    EXPECT_EQ(m_notifier.notes.last(), QStringLiteral("A buddy is online | dave is online."));
}

}  // namespace
}  // namespace quorvane
