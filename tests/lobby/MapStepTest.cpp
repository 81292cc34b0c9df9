// The map step of a join: which names are fetched, the download from a real web server on
// loopback with its progress and log lines, and every way it can fail leaving nothing behind.
#include "LobbyFixture.h"
#include "MapWebServer.h"

#include "core/MapName.h"

#include <QDir>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// The last three cases pin the length limit: 251 x's plus ".map" is 255 characters and passes, 252
// plus ".map" is 256 and fails, and 126 copies of é plus ".map" is only 130 characters but 256
// bytes in UTF-8, so the expectations imply the limit counts encoded bytes, not characters.
TEST(MapNameTest, OnlyABareDotMapFileNameIsDownloaded) {
    struct Case {
        QString name;
        bool userMap;
        bool safe;
    };
    const Case cases[] = {
        {QStringLiteral("dm1.map"), true, true},
        {QStringLiteral("DM1.MAP"), true, true},
        {QStringLiteral("my map (v2).Map"), true, true},
        {QStringLiteral("E1L1: Hollywood Holocaust"), false, false},
        {QStringLiteral("E1L1"), false, false},
        {QStringLiteral("dm1.map.exe"), false, false},
        {QStringLiteral(".map"), true, true},
        {QStringLiteral("../evil.map"), true, false},
        {QStringLiteral("sub/evil.map"), true, false},
        {QStringLiteral("..\\evil.map"), true, false},
        {QStringLiteral("C:evil.map"), true, false},
        {QStringLiteral("tab\there.map"), true, false},
        {QString(QStringLiteral("x").repeated(252) + QStringLiteral(".map")), true, false},
        {QString(QStringLiteral("x").repeated(251) + QStringLiteral(".map")), true, true},
        {QString(QString(QChar(0x00e9)).repeated(126) + QStringLiteral(".map")), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUserMapName(c.name), c.userMap) << c.name.toStdString();
        EXPECT_EQ(isSafeMapFileName(c.name), c.safe) << c.name.toStdString();
    }
}

// Every warning Qt prints while a test runs; a download's end must not make Qt complain.
QStringList g_qtWarnings;
// Debug and info messages are let through unrecorded, so only warnings, criticals and fatals make
// TearDown fail.
void recordQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        g_qtWarnings.append(message);
    }
}

class MapStepTest : public LobbyFixture {
  protected:
    void SetUp() override {
        // The list is global, so it is emptied before each test and the handler goes in before the
        // fixture's own set-up, letting warnings printed while the lobby is built count as well.
        g_qtWarnings.clear();
        m_previousHandler = qInstallMessageHandler(recordQtMessage);
        LobbyFixture::SetUp();
        // Duke maps come from web/content and Blood maps from web/bloodcontent, so both upload
        // folders exist even when a test serves nothing from them.
        QDir(sandboxPath()).mkpath(QStringLiteral("maps"));
        QDir(sandboxPath()).mkpath(QStringLiteral("web/content/uploaded_files"));
        QDir(sandboxPath()).mkpath(QStringLiteral("web/bloodcontent/uploaded_files"));
        // A file must exist at the configured game path; its content is never read here.
        writeFile(QStringLiteral("hduke.exe"), "x");
        // Both usermap paths point at the same sandbox folder, so every test checks a single
        // folder for leftovers.
        ASSERT_TRUE(m_config->writeText(QStringLiteral("Usermaps Directorys"),
                                        QStringLiteral("Duke3d Usermaps Path"), mapsFolder()));
        ASSERT_TRUE(m_config->writeText(QStringLiteral("Usermaps Directorys"),
                                        QStringLiteral("Blood Usermaps Path"), mapsFolder()));
        ASSERT_TRUE(m_config->writeText(QStringLiteral("GamePath"), QStringLiteral("hDuke Path"),
                                        sandboxPath(QStringLiteral("hduke.exe"))));
        ASSERT_TRUE(m_config->writeBool(QStringLiteral("GamePath"),
                                        QStringLiteral("hDuke Checkbox"), true));
    }

    void TearDown() override {
        // The fixture destroys the lobby first, and the message handler stays installed through
        // the following pump, so anything Qt prints while the destroyed download finishes is still
        // caught.
        LobbyFixture::TearDown();
        pumpEvents(20ms);  // replies are let go from the event loop
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(g_qtWarnings.isEmpty()) << g_qtWarnings.join(u'\n').toStdString();
    }

    QString mapsFolder() const { return sandboxPath(QStringLiteral("maps")); }
    QStringList mapsFolderEntries() const {
        // Hidden files are listed too, so a partly written file named with a leading dot would
        // also break the "nothing left behind" checks.
        return QDir(mapsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Lists one open room with the given map and joins it with the lobby reading maps from url.
    void joinRoomWithMap(const QString& url, const QString& map,
                         const QString& game = QStringLiteral("Duke Nukem 3D"),
                         const QString& port = QStringLiteral("hDuke")) {
        m_mapRepositoryUrl = url;
        makeLobby();
        // The spy is made after makeLobby because that call replaces the lobby, and a spy on the
        // old object would count nothing.
        m_opened = std::make_unique<QSignalSpy>(m_lobby.get(), &Lobby::roomWindowRequested);
        m_lobby->UpdateTheRooms(QStringLiteral("NewRoomsListUpdate~1~s~1.2.3.4~0~Room~") + game +
                                u'~' + port + QStringLiteral("~1/8~") + map +
                                QStringLiteral("~DM~2~No~7~8501~z"));
        // Taken after the rooms update and before the double click, so logSince starts with the
        // first line the join writes.
        m_logged = static_cast<int>(m_lobby->log().lines().size());
        m_lobby->doubleClickRoom(0);
    }

    bool waitForJoinEnd() {
        // The wait is in real time and returns false if the download is still running after ten
        // seconds.
        return waitUntil([&] { return !m_lobby->join().isDownloading(); }, 10000ms);
    }

    QStringList logSince() const { return m_lobby->log().lines().mid(m_logged); }

    QtMessageHandler m_previousHandler = nullptr;
    std::unique_ptr<QSignalSpy> m_opened;
    int m_logged = 0;
};

const QString kDownloadError = QStringLiteral(
    "An error occured while downloading the usermap file from the website database!!");

TEST_F(MapStepTest, AMissingMapIsFetchedFromTheWebsiteWithProgressThenTheRoomOpens) {
    // Prepending the eight-byte header makes the file 300008 bytes, the number the log line and
    // the progress check expect.
    QByteArray content(300000, 'm');
    content.prepend("BUILDMAP");
    // The space and the '#' in the name must reach the server percent-encoded, as the expected log
    // shows with %20 and %23.
    writeFile(QStringLiteral("web/content/uploaded_files/Big Map #1.MAP"), content);
    PythonWebServer web;
    ASSERT_TRUE(web.start(sandboxPath(QStringLiteral("web"))));

    QVector<qint64> progress;
    m_mapRepositoryUrl = web.url();
    joinRoomWithMap(web.url(), QStringLiteral("Big Map #1.MAP"));
    // Connected after the join because the lobby, and with it the progress bar, is new with each
    // joinRoomWithMap.
    QObject::connect(&m_lobby->fileTransfers(), &ProgressBar::changed,
                     [&] { progress.append(m_lobby->fileTransfers().value()); });
    EXPECT_TRUE(m_lobby->join().isDownloading());
    EXPECT_EQ(m_opened->count(), 0);  // the join waits for the map
    ASSERT_TRUE(waitForJoinEnd());

    // The log prints native separators, so the expected path is converted the same way.
    const QString target = QDir::toNativeSeparators(mapsFolder() + "/Big Map #1.MAP");
    EXPECT_EQ(logSince(), (QStringList{
                              QString(),
                              target + QStringLiteral(" does not exist."),
                              QStringLiteral("Attempting download of Big Map #1.MAP"),
                              QStringLiteral("Downloading: ") + web.url() +
                                  QStringLiteral("/content/uploaded_files/Big%20Map%20%231.MAP"),
                              QStringLiteral("Recieved ") + target + QStringLiteral(" of ") +
                                  QString::number(content.size()) + QStringLiteral(" bytes."),
                          }));
    EXPECT_EQ(readFile(QStringLiteral("maps/Big Map #1.MAP")), content);
    EXPECT_EQ(mapsFolderEntries(), QStringList{QStringLiteral("Big Map #1.MAP")});
    // Some update must report the whole 300008 bytes, not only values in between.
    EXPECT_TRUE(progress.contains(content.size()));
    // Back to empty once the download is over.
    EXPECT_EQ(m_lobby->fileTransfers().value(), 0);
    EXPECT_EQ(m_lobby->fileTransfers().maximum(), 0);
    EXPECT_EQ(m_opened->count(), 1);
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(MapStepTest, BloodMapsComeFromTheBloodRepository) {
    // The file exists only under bloodcontent, so a request to the Duke folder would get a 404 and
    // the read below would fail.
    writeFile(QStringLiteral("web/bloodcontent/uploaded_files/b1.map"), "blood");
    PythonWebServer web;
    ASSERT_TRUE(web.start(sandboxPath(QStringLiteral("web"))));
    joinRoomWithMap(web.url(), QStringLiteral("b1.map"), QStringLiteral("Blood Game"),
                    QStringLiteral("NBlood"));
    ASSERT_TRUE(waitForJoinEnd());
    EXPECT_EQ(readFile(QStringLiteral("maps/b1.map")), QByteArray("blood"));
}

// Python's http.server answers a missing file with 404 and the reason "File not found", which is
// the text the log must carry.
TEST_F(MapStepTest, AMissingPageFailsWithTheMessageAndItsReasonAndTheRoomStillOpens) {
    PythonWebServer web;
    ASSERT_TRUE(web.start(sandboxPath(QStringLiteral("web"))));
    joinRoomWithMap(web.url(), QStringLiteral("absent.map"));
    ASSERT_TRUE(waitForJoinEnd());
    EXPECT_EQ(m_dialogs.texts(), QStringList{kDownloadError});
    EXPECT_TRUE(mapsFolderEntries().isEmpty());  // not even the error page
    EXPECT_EQ(m_opened->count(), 1);
    EXPECT_EQ(logSince().last(),
              QStringLiteral("The download failed: HTTP status 404 File not found."));
    EXPECT_EQ(m_lobby->fileTransfers().maximum(), 0);
}

// The folder is configured but never created, so the lobby reports an invalid folder, still runs
// the map step, fails it before any request is sent, and does not open the room.
TEST_F(MapStepTest, AUserMapFolderThatIsGoneStillRunsTheStepButWritesNothing) {
    ScriptedWebServer web("HTTP/1.1 200 OK\r\nContent-Length: 3", "map", false);
    const QString gone = sandboxPath(QStringLiteral("gone"));
    ASSERT_TRUE(m_config->writeText(QStringLiteral("Usermaps Directorys"),
                                    QStringLiteral("Duke3d Usermaps Path"), gone));
    joinRoomWithMap(web.url(), QStringLiteral("dm1.map"));
    ASSERT_TRUE(waitForJoinEnd());
    const QString target = QDir::toNativeSeparators(gone + QStringLiteral("/dm1.map"));
    const QStringList invalidFolder{
        QString(), QStringLiteral("Your UserMaps directory location is invalid!"),
        QStringLiteral("You cannot join a game without setting up the game first!"), QString()};
    const QStringList mapStep{
        QString(),
        target + QStringLiteral(" does not exist."),
        QStringLiteral("Attempting download of dm1.map"),
        QStringLiteral("Downloading: ") + web.url() +
            QStringLiteral("/content/uploaded_files/dm1.map"),
        QStringLiteral("The download failed: the folder ") + QDir::toNativeSeparators(gone) +
            QStringLiteral(" does not exist."),
    };
    EXPECT_EQ(logSince(), invalidFolder + mapStep);
    EXPECT_EQ(m_dialogs.texts(), QStringList{kDownloadError});
    // Failing the step must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(web.requests(), 0);
    EXPECT_EQ(m_opened->count(), 0);  // the set-up is incomplete

    // Only a folder that was never chosen skips the step.
    m_dialogs.clear();
    ASSERT_TRUE(m_config->writeText(QStringLiteral("Usermaps Directorys"),
                                    QStringLiteral("Duke3d Usermaps Path"), QString()));
    joinRoomWithMap(web.url(), QStringLiteral("dm1.map"));
    EXPECT_FALSE(m_lobby->join().isDownloading());
    EXPECT_EQ(logSince(), invalidFolder);
    EXPECT_TRUE(m_dialogs.shown().empty());
}

// Each case gets a new server on a new port, and joinRoomWithMap rebuilds the lobby to read from
// it, so request counts and log lines never mix between cases.
TEST_F(MapStepTest, BrokenTransfersFailWithTheirReasonAndLeaveNothingBehind) {
    // Where a redirect would lead: it must never be asked.
    ScriptedWebServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 5", "evil!", false);
    // Its port is fixed once here, so the redirect case can name its exact address in both the
    // Location header and the expected reason.
    const QByteArray elsewhereMap = elsewhere.url().toLatin1() + "/dm1.map";
    struct Case {
        const char* name;
        QByteArray head;
        QByteArray body;
        bool keepOpen;
        std::chrono::milliseconds drip;
        QString reason;
    };
    // Cut mid-body sends 5000 bytes and closes; stalled sends 5000 bytes and goes silent; crawling
    // drips one byte every 5 ms, about 200 bytes a second against 4096; oversized announces
    // 67108865 bytes, one more than 64 MiB, so only the header decides; the 500 and the 302 are
    // plain answers.
    const Case cases[] = {
        {"cut mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100000", QByteArray(5000, 'x'), false,
         0ms, "the transfer ended after 5000 of 100000 bytes"},
        {"stalled", "HTTP/1.1 200 OK\r\nContent-Length: 100000", QByteArray(5000, 'x'), true, 0ms,
         "no data arrived for 30 seconds"},
        // A byte every few milliseconds keeps the stall limit away but crawls far below 4 KiB/s.
        {"crawling", "HTTP/1.1 200 OK\r\nContent-Length: 100000", "x", true, 5ms,
         "the website sent less than 4 KiB/s for 30 seconds"},
        {"oversized", "HTTP/1.1 200 OK\r\nContent-Length: 67108865", QByteArray(5000, 'x'), true,
         0ms, "the file is larger than 64 MiB"},
        {"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4", "oops", false,
         0ms, "HTTP status 500 Internal Server Error"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: " + elsewhereMap + "\r\nContent-Length: 0",
         "", false, 0ms,
         "HTTP status 302 Found, a redirect to " + elsewhereMap + " that is not followed"},
    };
    for (const Case& c : cases) {
        ScriptedWebServer web(c.head, c.body, c.keepOpen, c.drip);
        m_dialogs.clear();
        joinRoomWithMap(web.url(), QStringLiteral("dm1.map"));
        // With the fixture's 0.01 time scale the 30-second limits become 300 ms.
        ASSERT_TRUE(waitForJoinEnd()) << c.name;  // the stall limit is scaled down too
        EXPECT_EQ(web.requests(), 1) << c.name;
        EXPECT_EQ(m_dialogs.texts(), QStringList{kDownloadError}) << c.name;
        EXPECT_EQ(logSince().last(), QStringLiteral("The download failed: ") + c.reason + u'.')
            << c.name;
        EXPECT_TRUE(mapsFolderEntries().isEmpty()) << c.name;
        EXPECT_EQ(m_lobby->fileTransfers().maximum(), 0) << c.name;
        // Every failure in this loop still opens the room, unlike a usermap folder that does not
        // exist.
        EXPECT_EQ(m_opened->count(), 1) << c.name;
    }
    EXPECT_EQ(elsewhere.requests(), 0);
}

// A name with a colon that is no file name, a map already on disk, a parent-folder path and a
// backslash path are all skipped, and the room opens at once.
TEST_F(MapStepTest, NamesThatAreNotPlainUserMapsAreNeverFetched) {
    ScriptedWebServer web("HTTP/1.1 200 OK\r\nContent-Length: 3", "map", false);
    writeFile(QStringLiteral("maps/have.map"), "mine");
    for (const QString& map :
         {QStringLiteral("E1L1: Hollywood Holocaust"), QStringLiteral("have.map"),
          QStringLiteral("../escape.map"), QStringLiteral("a\\b.map")}) {
        joinRoomWithMap(web.url(), map);
        EXPECT_FALSE(m_lobby->join().isDownloading()) << map.toStdString();
        EXPECT_EQ(m_opened->count(), 1) << map.toStdString();
    }
    // Gives any request the join might have sent time to reach the server before the count is
    // checked.
    pumpEvents(100ms);
    EXPECT_EQ(web.requests(), 0);
    EXPECT_EQ(readFile(QStringLiteral("maps/have.map")), QByteArray("mine"));
    // A parent-folder name written unchecked would land in the sandbox root, one level above the
    // maps folder.
    EXPECT_FALSE(QFile::exists(sandboxPath(QStringLiteral("escape.map"))));
}

TEST_F(MapStepTest, ANewJoinCancelsARunningDownload) {
    ScriptedWebServer web("HTTP/1.1 200 OK\r\nContent-Length: 100000", "partial", true);
    joinRoomWithMap(web.url(), QStringLiteral("slow.map"));
    ASSERT_TRUE(m_lobby->join().isDownloading());
    // Waiting for the request makes the cancel hit a transfer in progress rather than one not yet
    // started.
    ASSERT_TRUE(waitUntil([&] { return web.requests() == 1; }));

    // The player gives up waiting and joins another room.
    m_lobby->UpdateTheRooms(QStringLiteral(
        "NewRoomsListUpdate~1~s~5.6.7.8~0~Other~Duke Nukem 3D~hDuke~1/8~E1L1~DM~2~No~8~8502~z"));
    const int logged = static_cast<int>(m_lobby->log().lines().size());
    m_lobby->doubleClickRoom(0);
    EXPECT_FALSE(m_lobby->join().isDownloading());
    EXPECT_EQ(
        m_lobby->log().lines().mid(logged),
        QStringList{QStringLiteral("Cancelled the download of ") +
                    QDir::toNativeSeparators(mapsFolder() + QStringLiteral("/slow.map")) + u'.'});
    EXPECT_EQ(m_lobby->fileTransfers().maximum(), 0);
    ASSERT_EQ(m_opened->count(), 1);
    // The lobby writes the join into the fixture's shared target, so the address shows that the
    // second room was the one opened.
    EXPECT_EQ(m_target.hostAddress, QStringLiteral("5.6.7.8"));

    // Past the stall limit: the cancelled join neither reports nor opens anything.
    pumpEvents(500ms);
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_EQ(m_opened->count(), 1);
    EXPECT_TRUE(mapsFolderEntries().isEmpty());
}

}  // namespace
}  // namespace quorvane::testing
