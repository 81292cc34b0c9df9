// Every line the master server sends: both tests of each line, the users list and its count,
// chat, the rooms list, and lines that are short, unknown or arrive back to back.
#include "LobbyFixture.h"

#include "lobby/RoomsList.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

class DispatcherTest : public LobbyFixture {};

TEST_F(DispatcherTest, UserListsReplaceTheUsersAndTheCount) {
    struct Case {
        QString line;
        QStringList users;
        QString count;
    };
    const Case cases[] = {
        {QStringLiteral("UserListUpdate,2,alice,bob"), {"alice", "bob"}, "2"},
        {QStringLiteral("UserListUpdate,0"), {}, "0"},
        {QStringLiteral("UserListUpdate,3"), {}, "3"},  // only the count: shown, no rows
        {QStringLiteral("UserListUpdate,2,al ice, bob"), {"al ice", " bob"}, "2"},  // blanks kept
        {QStringLiteral("UserListUpdate"), {}, ""},  // a missing count reads as empty
        // A "~" does not split a comma list, and the line has no "~" keyword of its own.
        {QStringLiteral("UserListUpdate,1,a~Globalchat"), {"a~Globalchat"}, "1"},
        {QStringLiteral("UpdateTimedUserList~2~carol~dave~extra"), {"carol", "dave"}, "7"},
        {QStringLiteral("UpdateTimedUserList~5~erin"), {"erin"}, "7"},  // count beyond the line
        {QStringLiteral("UpdateTimedUserList~0"), {}, "7"},
        {QStringLiteral("UpdateTimedUserList~x~frank"), {}, "7"},  // not a number: cleared only
    };
    for (const Case& c : cases) {
        m_lobby->users().clear();
        m_lobby->users().addRow({QStringLiteral("stale")});
        m_lobby->clientsConnected().setText(QStringLiteral("7"));
        m_lobby->ReceiveMessage(c.line);
        QCoreApplication::processEvents();  // each line a burst of its own, applied
        EXPECT_EQ(userNames(), c.users) << c.line.toStdString();
        EXPECT_EQ(m_lobby->clientsConnected().text(), c.count) << c.line.toStdString();
    }
}

TEST_F(DispatcherTest, ChatLinesAreShownAsNicknameAndText) {
    struct Case {
        QString line;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Globalchat~bob~hi"), QStringLiteral("bob: hi")},
        {QStringLiteral("Globalchat~bob~hi~there"), QStringLiteral("bob: hi")},  // "~" ends it
        {QStringLiteral("Globalchat~bob"), QStringLiteral("bob: ")},
        {QStringLiteral("Globalchat~bob~a,b"), QStringLiteral("bob: a,b")},
        {QStringLiteral("Globalchat~<b>x</b>~&amp;"), QStringLiteral("<b>x</b>: &amp;")},
    };
    for (const Case& c : cases) {
        m_lobby->ReceiveMessage(c.line);
        EXPECT_EQ(m_lobby->log().lastLine(), c.shown) << c.line.toStdString();
    }
}

TEST_F(DispatcherTest, UnknownAndEmptyLinesChangeNothing) {
    m_lobby->users().addRow({QStringLiteral("alice")});
    const QStringList before = m_lobby->log().lines();
    for (const QString& line :
         {QString(), QStringLiteral("globalchat~bob~hi"), QStringLiteral("Nonsense~1"),
          QStringLiteral("UserListUpdate~2~x"), QStringLiteral(" Globalchat~bob~hi"),
          QStringLiteral("RoomPassCorrectX~NBlood~1.2.3.4~8501")}) {
        m_lobby->ReceiveMessage(line);
    }
    EXPECT_EQ(m_lobby->log().lines(), before);
    EXPECT_EQ(userNames(), QStringList{QStringLiteral("alice")});
    EXPECT_FALSE(m_lobby->join().roomOpenFlag());
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(DispatcherTest, LinesBackToBackAreEachHandledWithTheirOwnContentInOrder) {
    signIn();
    // One write, so the lobby reads them in a single burst.
    m_master.sendRaw(
        "UserListUpdate,2,alice,bob\r\n"
        "NewRoomsListUpdate~1~s~1.2.3.4~0~Room~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~7~8501~z\r\n"
        "Globalchat~bob~first\r\n"
        "Globalchat~alice~second\r\n"
        "UpdateTimedUserList~1~carol\r\n"
        "YourRemoteIP~5.6.7.8\r\n");
    QSignalSpy remote(m_lobby.get(), &Lobby::remoteAddressReceived);
    ASSERT_TRUE(waitUntil([&] { return remote.count() == 1; }));
    EXPECT_EQ(remote.first().first().toString(), QStringLiteral("5.6.7.8"));
    EXPECT_EQ(userNames(), QStringList{QStringLiteral("carol")});
    EXPECT_EQ(m_lobby->clientsConnected().text(), QStringLiteral("2"));
    ASSERT_EQ(m_lobby->rooms().rowCount(), 1);
    EXPECT_EQ(m_lobby->rooms().cell(0, kRoomNameColumn), QStringLiteral("Room"));
    const QStringList log = m_lobby->log().lines();
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QStringLiteral("bob: first"), QStringLiteral("alice: second")}));
}

TEST_F(DispatcherTest, ABurstOfUserListsIsAppliedAsTheLatestOnly) {
    signIn();
    int rowsAdded = 0;
    QObject::connect(
        &m_lobby->users(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { rowsAdded += last - first + 1; });
    // 200 lists of 50 names in one write; then a timed list, which keeps the count of the last
    // "UserListUpdate" before it.
    QByteArray burst;
    QStringList names;
    for (int i = 0; i < 50; ++i) {
        names.append(QStringLiteral("user%1").arg(i));
    }
    constexpr int kLists = 200;
    for (int list = 1; list <= kLists; ++list) {
        burst += "UserListUpdate," + QByteArray::number(list) + "," + names.join(u',').toLatin1() +
                 "\r\n";
    }
    burst += "UpdateTimedUserList~2~carol~dave\r\n";
    m_master.sendRaw(burst);
    ASSERT_TRUE(waitUntil([&] {
        return userNames() == QStringList{QStringLiteral("carol"), QStringLiteral("dave")};
    }));
    pumpEvents(50ms);
    EXPECT_EQ(userNames(), (QStringList{QStringLiteral("carol"), QStringLiteral("dave")}));
    EXPECT_EQ(m_lobby->clientsConnected().text(), QString::number(kLists));
    // However the bytes were split into reads, far fewer lists were shown than arrived.
    EXPECT_LT(rowsAdded, kLists * 50 / 4);

    // A list still waiting when the link drops does not bring the names back.
    m_lobby->ReceiveMessage(QStringLiteral("UserListUpdate,1,x"));
    m_lobby->ReceiveMessage(QStringLiteral("UserListUpdate,2,y,z"));
    Q_EMIT m_link->lost();
    pumpEvents(20ms);
    EXPECT_TRUE(userNames().isEmpty());
    EXPECT_EQ(m_lobby->clientsConnected().text(), QStringLiteral("0"));
}

TEST_F(DispatcherTest, AChatFloodKeepsOnlyTheLatestLinesInTheLog) {
    // What a view showing the log holds, kept only through the log's signals.
    QStringList shown = m_lobby->log().lines();
    MessageLog& log = m_lobby->log();
    QObject::connect(&log, &MessageLog::batched, [&](qsizetype dropped, const QStringList& added) {
        shown.remove(0, dropped);
        shown += added;
    });
    QObject::connect(&log, &MessageLog::wasReset, [&] { shown = log.lines(); });

    struct Case {
        const char* name;
        int lines;
        int textLength;
    };
    const Case cases[] = {
        {"many short lines", 10000, 20},
        {"the longest lines a peer may send", 500, 16000},
    };
    for (const Case& c : cases) {
        const QString text(c.textLength, u'x');
        for (int i = 0; i < c.lines; ++i) {
            m_lobby->ReceiveMessage(QStringLiteral("Globalchat~bob~%1 ").arg(i) + text);
        }
        const QStringList& lines = log.lines();
        EXPECT_LE(lines.size(), MessageLog::kMaxLines) << c.name;
        qsizetype characters = 0;
        for (const QString& line : lines) {
            characters += line.size();
        }
        EXPECT_LE(characters, MessageLog::kMaxCharacters) << c.name;
        // The newest lines, in order, still a useful history, and the view in step with them.
        QStringList newest;
        for (int i = c.lines - 40; i < c.lines; ++i) {
            newest.append(QStringLiteral("bob: %1 ").arg(i) + text);
        }
        EXPECT_EQ(lines.mid(lines.size() - 40), newest) << c.name;
        log.flush();
        EXPECT_EQ(shown, lines) << c.name;
    }
}

TEST_F(DispatcherTest, ALineCutByTheConnectionIsCompletedByTheNextRead) {
    signIn();
    m_master.sendRaw("Globalchat~bob~hel");
    pumpEvents(50ms);
    m_master.sendRaw("lo\r\nGlobal");
    pumpEvents(50ms);
    EXPECT_EQ(m_lobby->log().lastLine(), QStringLiteral("bob: hello"));
    m_master.sendRaw("chat~bob~\xc3\xa9!\n");  // bytes above 127 decode as U+FFFD
    ASSERT_TRUE(waitUntil(
        [&] { return m_lobby->log().lastLine().startsWith(QStringLiteral("bob: \uFFFD")); }));
    EXPECT_EQ(m_lobby->log().lastLine(), QStringLiteral("bob: \uFFFD\uFFFD!"));
}

TEST_F(DispatcherTest, AnOverlongLineDropsTheLinkAsAReadFailure) {
    signIn();
    m_master.sendRaw(QByteArray(20000, 'x'));
    ASSERT_TRUE(waitUntil([&] { return !m_lobby->isConnected(); }));
    EXPECT_TRUE(waitUntil([&] { return m_lobby->isReconnectTimerRunning(); }));
}

}  // namespace
}  // namespace quorvane::testing
