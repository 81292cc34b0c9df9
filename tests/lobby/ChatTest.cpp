// Sending global chat: the exact line, the pause between lines and the focus, and the answers
// when the entry is empty or the lobby is not connected.
#include "LobbyFixture.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// ChatTest adds nothing to LobbyFixture, so each test drives the fixture's lobby and checks what
// its m_master server received, using m_master.lines() and waitForLines().
class ChatTest : public LobbyFixture {};

TEST_F(ChatTest, SendingPutsTheLineOnTheWireWithoutALocalEcho) {
    signIn();
    const QStringList logBefore = m_lobby->log().lines();
    // The wire line is "Globalchat~<nickname>~<text>", and signIn() signs in as alice, so the
    // expected line is "Globalchat~alice~hello there, all!".
    m_lobby->chatEntry().userEdit(QStringLiteral("hello there, all!"));
    m_lobby->pressSend();
    ASSERT_TRUE(m_master.waitForLines(1));
    EXPECT_EQ(m_master.lines(), QStringList{QStringLiteral("Globalchat~alice~hello there, all!")});
    // No local echo is made: the line reaches the log only when the server sends it back as a
    // Globalchat line.
    EXPECT_EQ(m_lobby->log().lines(), logBefore);  // shown once the server relays it
    EXPECT_TRUE(m_lobby->chatEntry().text().isEmpty());
}

TEST_F(ChatTest, ALineTheWireChangesIsSentAsIsAndExplainedOnce) {
    const QString hint = QStringLiteral(
        "Your line was changed on the way: a chat line ends at \"~\", and characters other "
        "than plain ASCII arrive as \"?\".");
    signIn();
    const QString typed[] = {QStringLiteral("caf\u00e9 ~ later"), QStringLiteral("a~b"),
                             QStringLiteral("plain")};
    for (const QString& line : typed) {
        // Each send starts the cooldown, so the loop waits for Send to come back before typing the
        // next line.
        ASSERT_TRUE(waitUntil([&] { return m_lobby->sendButton().isEnabled(); }));
        m_lobby->chatEntry().userEdit(line);
        m_lobby->pressSend();
    }
    ASSERT_TRUE(m_master.waitForLines(3));
    EXPECT_EQ(m_master.lines(), (QStringList{"Globalchat~alice~caf? ~ later",
                                             "Globalchat~alice~a~b", "Globalchat~alice~plain"}));
    EXPECT_EQ(m_lobby->log().lines().count(hint), 1);
}

TEST_F(ChatTest, TheOperatorsNoticesAreSetApartFromChat) {
    signIn();
    // The notice extension is announced first. The notice keeps its "~", and a chat line whose
    // text starts with "QuorvaneNotice" stays plain chat.
    receive({QStringLiteral("QuorvaneExtensions~notice"),
             QStringLiteral("QuorvaneNotice~Welcome to the Friday server ~ be nice"),
             QStringLiteral("Globalchat~bob~QuorvaneNotice~not a notice")});
    const QStringList lines = m_lobby->log().lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("*** Welcome to the Friday server ~ be nice")))
        << lines.join(u'\n').toStdString();
    // A player cannot dress chat up as a notice.
    EXPECT_TRUE(lines.filter(QStringLiteral("***")).size() == 1) << lines.join(u'\n').toStdString();
}

TEST_F(ChatTest, ALineTooLongForTheWireIsNotSentAndTheLinkStays) {
    signIn();
    // 20000 characters is more than one wire line may carry. The line is refused, but the link
    // must stay up and a short line must still go through afterwards.
    m_lobby->chatEntry().userEdit(QString(20000, u'x'));
    m_lobby->pressSend();
    ASSERT_TRUE(waitUntil([&] { return m_lobby->sendButton().isEnabled(); }));
    m_lobby->chatEntry().userEdit(QStringLiteral("short"));
    m_lobby->pressSend();
    ASSERT_TRUE(m_master.waitForLines(1));
    EXPECT_EQ(m_master.lines(), QStringList{QStringLiteral("Globalchat~alice~short")});
    EXPECT_TRUE(m_lobby->isConnected());
}

TEST_F(ChatTest, CooldownHoldsSendingButNotTypingAndKeepsTheFocusInTheEntry) {
    signIn();
    // focusRequested counts how often the entry asks for the keyboard focus: once per press, and
    // again when the cooldown ends.
    QSignalSpy focus(&m_lobby->chatEntry(), &Field::focusRequested);
    m_lobby->chatEntry().userEdit(QStringLiteral("one"));
    m_lobby->pressSend();
    EXPECT_EQ(focus.count(), 1);
    EXPECT_TRUE(m_lobby->chatEntry().isEnabled());
    EXPECT_FALSE(m_lobby->sendButton().isEnabled());

    // A press during the cooldown sends nothing and keeps the typed text, so "two" waits for the
    // user's next press after Send is re-enabled.
    m_lobby->chatEntry().userEdit(QStringLiteral("two"));  // typed now, sent after the pause
    m_lobby->pressSend();
    EXPECT_EQ(m_lobby->chatEntry().text(), QStringLiteral("two"));
    ASSERT_TRUE(waitUntil([&] { return m_lobby->sendButton().isEnabled(); }));
    EXPECT_EQ(focus.count(), 2);
    EXPECT_FALSE(m_lobby->connectButton().isEnabled());  // connected: stays disabled
    EXPECT_EQ(m_master.lines(), QStringList{QStringLiteral("Globalchat~alice~one")});
    m_lobby->pressSend();
    ASSERT_TRUE(m_master.waitForLines(2));
    EXPECT_EQ(m_master.lines()[1], QStringLiteral("Globalchat~alice~two"));
}

TEST_F(ChatTest, ACooldownEndingWhileAWindowHoldsTheControlsLeavesSendLocked) {
    signIn();
    m_lobby->chatEntry().userEdit(QStringLiteral("one"));
    m_lobby->pressSend();
    // If the entry is disabled when the cooldown ends, the end of the cooldown must not re-enable
    // Send on its own.
    m_lobby->chatEntry().setEnabled(false);  // as a settings window does
    pumpEvents(std::chrono::milliseconds(100));
    EXPECT_FALSE(m_lobby->sendButton().isEnabled());
}

TEST_F(ChatTest, AnEmptyEntryWhileConnectedDoesNothing) {
    signIn();
    // Nothing is sent and no cooldown starts, so both controls stay enabled.
    m_lobby->pressSend();
    pumpEvents(50ms);
    EXPECT_TRUE(m_master.lines().isEmpty());
    EXPECT_TRUE(m_lobby->sendButton().isEnabled());
    EXPECT_TRUE(m_lobby->chatEntry().isEnabled());
}

TEST_F(ChatTest, SendingWhileNotConnectedSaysSoAndStillCoolsDown) {
    // Runs once with text and once with an empty entry. Both give the same message and both start
    // the cooldown.
    for (const QString& typed : {QStringLiteral("anyone?"), QString()}) {
        // Both controls are enabled by hand before each press, so every round starts the same way.
        m_lobby->chatEntry().setEnabled(true);
        m_lobby->sendButton().setEnabled(true);
        m_lobby->chatEntry().userEdit(typed);
        m_lobby->pressSend();
        EXPECT_EQ(m_lobby->log().lastLine(),
                  QStringLiteral("You are not connected to the server!"));
        EXPECT_EQ(m_lobby->chatEntry().text(), typed);  // kept for when the lobby is back
        EXPECT_FALSE(m_lobby->sendButton().isEnabled());
        ASSERT_TRUE(waitUntil([&] { return m_lobby->sendButton().isEnabled(); }));
        EXPECT_TRUE(m_lobby->connectButton().isEnabled());  // not connected: left alone
    }
}

}  // namespace
}  // namespace quorvane::testing
