// The room server window's opening, advertising and closing, with the scripted master server
// and scripted members: the exact lines the master receives, in order, at the test time scale.
#include "RoomServerWindowFixture.h"

#include "core/ConfigStore.h"
#include "elements/MenuEntry.h"
#include "location/CountryTable.h"
#include "location/PingText.h"
#include "platform/LocalAddress.h"
#include "platform/OsDescription.h"
#include "room/RoomChatText.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>

namespace quorvane::testing {
namespace {

// Empty subclass so TEST_F gets its own fixture name. The scripted master (m_master), m_program,
// host() and helpers such as signIn, createRoom, join and waitForRoomLines all come from
// RoomServerWindowFixture.
class RoomServerWindowTest : public RoomServerWindowFixture {};

// The withdrawal line the master receives when a listed room stops advertising. Tests compare it
// exactly and also look for it among the master's lines.
const QString kStop = QStringLiteral("StopAdvertisingRoom");
// The room sends this after listing itself, twice, the second time after a pause. So waiting for
// three room lines after opening covers the listing and both requests.
const QString kRemoteIpRequest = QStringLiteral("ClientRequestRemoteIP");

// The four log lines written when the room's TCP port cannot be listened on. The port text is
// substituted as given, so empty, "0" or "85a1" appear verbatim and the failure test can compare
// the whole log.
QStringList hostingFailure(const QString& port) {
    return {QStringLiteral("Your room failed to start on TCP port %1.").arg(port),
            QStringLiteral("Try enabling UPnP in the \"Settings\" and \"Multiplayer and "
                           "Networking\" menu, or changing the port number."),
            QStringLiteral("You may need to forward your ports on your Router, or enable UPnP "
                           "on your Router settings."),
            QStringLiteral("Your port could also be in use by another program or not closed "
                           "properly.")};
}

TEST_F(RoomServerWindowTest, OpeningAnHDukeRoomShowsItListensAndListsIt) {
    signIn();
    createRoom(RoomKind::hDuke);

    EXPECT_EQ(host().title(), "Night");
    MemberTable& members = host().members();
    ASSERT_EQ(members.rowCount(), 1);
    // The host's own row. The OS text and local IPv4 come from the same platform helpers the
    // window uses, so the expectation holds on any machine. The other cells are literal.
    EXPECT_EQ(members.row(0),
              (QStringList{"", "Host", platform::OsDescription::ofThisMachine().text(), " ",
                           platform::localIPv4Address(), "", "", "23513", "N/A", ""}));
    EXPECT_EQ(members.image(0), MemberTable::kReadyIcon);
    // The hDuke settings list has 17 rows (kHDukeRoomRows in the builder test). Row 3 is Players:
    // one member of eight.
    EXPECT_EQ(host().settingsList().rowCount(), 17);
    EXPECT_EQ(host().settingsList().row(3), (QStringList{"Players", "1/8"}));
    EXPECT_TRUE(host().recordDemo().isShown());
    EXPECT_TRUE(host().recordDemo().isTicked());
    EXPECT_FALSE(host().changeSettingsButton().isEnabled());
    EXPECT_TRUE(host().launchButton().isEnabled());
    EXPECT_EQ(host().inGame(), "No");
    // The log holds exactly one line here, the hosting message with the fixture's room port, and
    // nothing about advertising yet.
    EXPECT_EQ(
        host().log().lines(),
        QStringList{QStringLiteral("You are now hosting a room on TCP port %1.").arg(m_roomPort)});
    EXPECT_TRUE(host().server().isListening());

    // The lobby's chat is usable while hosting; its menus and Connect are not.
    EXPECT_EQ(mainControlsEnabled(), (QVector<bool>{false, false, false, false, true, false, true}));

    // The listing, then the two address requests, the second one a pause later.
    ASSERT_TRUE(waitForRoomLines(2));
    EXPECT_EQ(roomLines(), (QStringList{advertised("1/8"), kRemoteIpRequest}));
    EXPECT_EQ(host().advertiseButton().caption(), "Stop Advertising");
    // Checking two lines first and only then waiting for a third shows the second address request
    // arrives a pause after the first, not with it.
    ASSERT_TRUE(waitForRoomLines(3));
    EXPECT_EQ(roomLines().last(), kRemoteIpRequest);
}

TEST_F(RoomServerWindowTest, AnNBloodRoomHasFourRowsNoRecordDemoAndNoGameTypeOrSkill) {
    signIn();
    // The lambda edits the create-room window before createRoom presses Create. Index 3 of the
    // max-players list is four players.
    createRoom(RoomKind::NBlood, [](CreateRoomWindow& w) {
        w.maxPlayers().userChoose(3);  // "4"
        w.passwordBox().userToggle(true);
        w.password().userEdit(QStringLiteral("pw"));
    });
    // settingsValues returns only the value column. An NBlood room has four rows, the last being
    // one member of four.
    EXPECT_EQ(settingsValues(), (QStringList{"Blood Game", "NBlood", "None", "1/4"}));
    EXPECT_FALSE(host().recordDemo().isShown());
    EXPECT_TRUE(host().passwordEnabled());
    // An NBlood room leaves gameType and skill empty in the program's room choices. That is why
    // the listing below has empty fields between "None" and "No".
    EXPECT_EQ(m_program->roomChoices().gameType, "");
    EXPECT_EQ(m_program->roomChoices().skill, "");
    // The tilde-separated listing carries the room port, name, game, source port, "1/4" and,
    // because the password box was ticked, the password "pw" at the end.
    EXPECT_TRUE(
        masterGot(QStringLiteral("AdvertiseRoom~Host~1~%1~Night~Blood Game~NBlood~1/4~None~~~No~pw")
                      .arg(m_roomPort)));
}

TEST_F(RoomServerWindowTest, SignedOutTheRoomAsksForALoginAndListsOnceSignedIn) {
    // Started without signing in, so the room opens but refuses to list itself.
    m_program->start();
    createRoom(RoomKind::hDuke);
    EXPECT_EQ(host().log().lastLine(), "You need to login before advertising a room!");
    EXPECT_EQ(host().advertiseButton().caption(), "Advertise Room");

    signIn();
    // After signing in, pressing Advertise sends the listing and the first address request,
    // exactly as on opening.
    host().pressAdvertise();
    ASSERT_TRUE(waitForRoomLines(2));
    EXPECT_EQ(roomLines(), (QStringList{advertised("1/8"), kRemoteIpRequest}));
}

// Nobody could join a room whose port could not be opened: it is not listed, and the log says
// so, whatever the host or the room's changes ask for.
TEST_F(RoomServerWindowTest, WhatTheMasterFoundAtTheRoomsPortsGoesToTheRoomLog) {
    signIn();
    createRoom(RoomKind::hDuke);
    // Sets a game port so the advice line can name UDP 23600 beside the room's TCP port.
    m_program->networkingWindow().gamePortField().setText(QStringLiteral("23600"));
    const QString room = QString::number(m_roomPort);
    // Each report carries the room port, a flag for the room port, the map port and a flag for the
    // map port. The two reports are mirrored, so the four expected lines cover can and cannot for
    // both ports.
    m_master.sendLine(QStringLiteral("QuorvaneReachability~%1~0~27020~1").arg(room));
    m_master.sendLine(QStringLiteral("QuorvaneReachability~%1~1~27020~0").arg(room));
    const QStringList expected = {
        QStringLiteral("Players on the internet cannot reach your room at TCP port %1: forward "
                       "TCP %1 and UDP 23600 to this computer, or tick UPnP.")
            .arg(room),
        QStringLiteral("Players on the internet can fetch the room's map from you at TCP port "
                       "27020."),
        QStringLiteral("Players on the internet can reach your room at TCP port %1.").arg(room),
        QStringLiteral("Players on the internet cannot fetch the room's map from you at TCP port "
                       "27020: forward TCP 27020 to this computer, or tick UPnP.")};
    // Only the last four log lines are compared, since the hosting line and any advertising lines
    // come before them. On failure the whole log is printed.
    ASSERT_TRUE(waitUntil([&] {
        return host().log().lines().mid(host().log().lines().size() - 4) == expected;
    })) << host().log().lines().join(u'\n').toStdString();
    // The probe itself connects and closes at once: the room's log says nothing of it.
    const qsizetype quiet = host().log().lines().size();
    // A bare connection that sends nothing and closes, like the master's probe. quiet holds the
    // line count so the test sees whether the room logged anything for it.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_roomPort);
    ASSERT_TRUE(probe.waitForConnected(2000));
    probe.close();
    // 300 ms gives the room time to handle the connect and the close before the log is counted
    // again.
    pumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(host().log().lines().size(), quiet) << host().log().lastLine().toStdString();

    // Once the room has closed, a late report has nowhere to go.
    host().close();
    // After the close, a report naming this room's port must add no line to the log of the closed
    // window.
    const qsizetype before = host().log().lines().size();
    m_master.sendLine(QStringLiteral("QuorvaneReachability~%1~0~27020~0").arg(room));
    pumpEvents(std::chrono::milliseconds(200));
    EXPECT_EQ(host().log().lines().size(), before);
}

TEST_F(RoomServerWindowTest, ARoomPortThatCannotBeHadLogsTheFourLinesAndIsNotListed) {
    signIn();
    // occupant binds a port the OS chooses, so the first case is a port already in use. The other
    // cases are empty text, out of 16-bit range, zero and non-numeric.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::Any, 0));
    // kNotAdvertised is the line the room logs when it will not list itself.
    const QString notAdvertised = QString::fromLatin1(RoomServerWindow::kNotAdvertised);
    for (const QString& portText :
         {QString::number(occupant.serverPort()), QString(), QStringLiteral("70000"),
          QStringLiteral("0"), QStringLiteral("85a1")}) {
        SCOPED_TRACE(portText.toStdString());
        open(RoomKind::hDuke);
        window().roomName().userEdit(QStringLiteral("Night"));
        m_program->networkingWindow().roomPortField().setText(portText);
        // Cleared before Create so the listing filter below sees only this pass's traffic.
        m_master.clearLines();
        window().pressCreateRoom();

        // Exactly the four failure lines and then the not-advertised line. The window stays shown,
        // but nothing listens.
        EXPECT_EQ(host().log().lines(), hostingFailure(portText) + QStringList{notAdvertised});
        EXPECT_TRUE(host().isShown());
        EXPECT_FALSE(host().server().isListening());
        // Pressing Advertise again only repeats the refusal, and the caption stays "Advertise
        // Room".
        host().pressAdvertise();
        EXPECT_EQ(host().log().lastLine(), notAdvertised);
        host().requestListingUpdate();
        // Two scaled listing-update gaps give a held-back update time to go out, had one been
        // queued.
        pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kListingUpdateGap) * 2));
        EXPECT_EQ(roomLines().filter(QRegularExpression(QStringLiteral("^AdvertiseRoom~"))),
                  QStringList{});
        EXPECT_EQ(host().advertiseButton().caption(), "Advertise Room");
        // Closing each failed room lets the next pass open a new one. ASSERT ends the loop if the
        // close is refused.
        ASSERT_TRUE(host().reportCloseRequested());
    }
}

// The master server replaces a host's listing in place, so a change sends the new listing and
// never withdraws the room: other lobbies never find it missing.
TEST_F(RoomServerWindowTest, EveryChangeOfMembershipSendsTheListingAnewWithItsNewCount) {
    signIn();
    createRoom(RoomKind::hDuke);
    ASSERT_TRUE(waitForRoomLines(3));
    // Withdrawn by hand: the next change of membership lists it again all the same.
    host().pressAdvertise();
    ASSERT_TRUE(masterGot(kStop));
    EXPECT_EQ(host().advertiseButton().caption(), "Advertise Room");
    m_master.clearLines();

    // The spy counts country lookups from here on, so the newcomer's single lookup can be checked.
    QSignalSpy lookups(&host(), &RoomServerWindow::countryLookupRequested);
    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 2; }));
    EXPECT_EQ(host().members().cell(1, membercol::kNicknames), "Ann");
    EXPECT_EQ(lookups.count(), 1);  // the newcomer's country
    // The remote-port cell holds the member socket's port as the room sees it, which is the
    // scripted member's own port.
    EXPECT_EQ(host().members().cell(1, membercol::kRemotePort), ann.port());
    EXPECT_EQ(host().log().lastLine(), "Ann joined the room.");
    ASSERT_TRUE(waitForRoomLines(3));
    // The join lists the room again with 2/8 even though it was withdrawn by hand. Two address
    // requests follow, and the caption shows it is advertised again.
    EXPECT_EQ(roomLines(), (QStringList{advertised("2/8"), kRemoteIpRequest, kRemoteIpRequest}));
    EXPECT_EQ(settingsValues().at(3), "2/8");
    EXPECT_EQ(host().advertiseButton().caption(), "Stop Advertising");

    m_master.clearLines();
    // Closing Ann's socket makes the room drop her row, log her leaving and list itself again with
    // 1/8.
    ann.close();
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 1; }));
    EXPECT_EQ(host().log().lastLine(), "Ann left the room.");
    ASSERT_TRUE(waitForRoomLines(1));
    EXPECT_EQ(roomLines().first(), advertised("1/8"));
    EXPECT_EQ(settingsValues().at(3), "1/8");
    // Two listing-refresh periods later, no withdrawal has been sent either.
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kListingRefresh) * 2));
    EXPECT_FALSE(m_master.lines().contains(kStop));
}

// However fast the room changes, the master server gets at most one listing a second, and the
// one that waited carries the room as it stands when it goes.
TEST_F(RoomServerWindowTest, ListingUpdatesAreCoalescedToOneAGap) {
    signIn();
    createRoom(RoomKind::hDuke);
    ASSERT_TRUE(waitForRoomLines(3));
    // The gap is scaled to the test time scale, and every wait below is a multiple of it.
    const auto gap = std::chrono::milliseconds(timing::scaled(timing::kListingUpdateGap));
    pumpEvents(gap);  // the opening's listing is more than a gap ago
    m_master.clearLines();
    const auto listings = [&] {
        return roomLines().filter(QRegularExpression(QStringLiteral("^AdvertiseRoom~")));
    };

    // Two requests at once, more than a gap after the last listing, produce exactly one listing.
    host().requestListingUpdate();
    host().requestListingUpdate();
    ASSERT_TRUE(waitUntil([&] { return listings().size() == 1; }));
    // Adds a row straight to the member table, with no socket, so the next listing counts two
    // players.
    host().members().addMember({QStringLiteral("Ann"), QStringLiteral("Linux"),
                                QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.2"),
                                QStringLiteral(" "), QStringLiteral("4000"),
                                QStringLiteral("23513")});
    // Two more requests inside the gap after the previous listing must wait.
    host().requestListingUpdate();
    host().requestListingUpdate();
    // Half a gap in, the second listing has still not gone.
    pumpEvents(gap / 2);
    EXPECT_EQ(listings().size(), 1);
    // The listing that waited goes out at the end of the gap carrying 2/8, the room as it stands
    // when sent.
    ASSERT_TRUE(waitUntil([&] { return listings().size() == 2; }));
    EXPECT_EQ(listings().last(), advertised("2/8"));
    // Two more gaps show the two held requests made one listing, not two.
    pumpEvents(gap * 2);
    EXPECT_EQ(listings().size(), 2);
}

TEST_F(RoomServerWindowTest, TheAddressTheMasterSeesGoesIntoTheHostsRowWhileTheRoomIsOpen) {
    signIn();
    createRoom(RoomKind::hDuke);
    QSignalSpy lookups(&host(), &RoomServerWindow::countryLookupRequested);
    // The master's answer to the address request. The lookup spy shows the new address started a
    // country lookup.
    m_master.sendLine(QStringLiteral("YourRemoteIP~203.0.113.7"));
    ASSERT_TRUE(waitUntil([&] { return lookups.count() == 1; }));
    EXPECT_EQ(host().members().cell(0, membercol::kRemoteIps), "203.0.113.7");
    // The cell goes out to every member: what is not an address stays out of it.
    for (const char* notAnAddress : {"203.0.113.8,evil", "", "localhost"}) {
        host().ClientUpdateRemoteIP(QString::fromLatin1(notAnAddress));
        EXPECT_EQ(host().members().cell(0, membercol::kRemoteIps), "203.0.113.7");
    }
    // An IPv6 address is taken.
    host().ClientUpdateRemoteIP(QStringLiteral("2001:db8::1"));
    EXPECT_EQ(host().members().cell(0, membercol::kRemoteIps), "2001:db8::1");
    lookups.clear();

    // After the room closes, an answer still starts a lookup, but the host's row keeps the last
    // address set while open.
    ASSERT_TRUE(host().reportCloseRequested());
    m_master.sendLine(QStringLiteral("YourRemoteIP~198.51.100.1"));
    ASSERT_TRUE(waitUntil([&] { return lookups.count() == 1; }));
    EXPECT_EQ(host().members().cell(0, membercol::kRemoteIps), "2001:db8::1");
}

TEST_F(RoomServerWindowTest, TheHostsAddressAndAJoinBringCountriesAndTheProbeTimerPings) {
    signIn();
    createRoom(RoomKind::hDuke);
    // Points the country lookup at the test database named by the QUORVANE_TEST_COUNTRIES build
    // definition.
    host().pings().setCountryDatabaseCandidates({QStringLiteral(QUORVANE_TEST_COUNTRIES)});
    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 2; }));
    // The host's public address arrives after Ann joined. The wait ends once row 0's location
    // resolves, and its flag must be the country table's image for that entry.
    m_master.sendLine(QStringLiteral("YourRemoteIP~89.160.20.115"));
    ASSERT_TRUE(waitUntil(
        [&] { return host().members().cell(0, membercol::kLocation) == QLatin1String("Sweden"); }));
    EXPECT_EQ(host().members().cellImage(0, membercol::kLocation),
              CountryTable::find(u"SE")->flagImage);

    // Ann answers echo on loopback where the system lets us send it; else she echoes the probe.
    Q_EMIT host().probeDue();
    ASSERT_TRUE(waitUntil([&] {
        // Each pass sends any TCPPing lines Ann received back to the host and clears them, so a
        // probe sent at any moment of the wait is answered. The wait ends when Ann's ping cell
        // shows milliseconds.
        for (const QString& probe : ann.linesOf(QStringLiteral("TCPPing"))) {
            ann.send(probe);
        }
        ann.clearLines();
        return host().members().cell(1, membercol::kPing).endsWith(QLatin1String(" ms"));
    }));
    // The host's own row has no ping and shows the not-available text.
    EXPECT_EQ(host().members().cell(0, membercol::kPing), QLatin1String(kPingNotAvailable));
}

TEST_F(RoomServerWindowTest, ClosingDropsMembersWithdrawsTheRoomSavesTheSizeAndFreesTheLobby) {
    signIn();
    createRoom(RoomKind::hDuke);
    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 2; }));
    // The size reported while open is what closing writes to the config.
    host().reportResized(QSize(700, 500));
    m_master.clearLines();

    // One close request hides the window, drops Ann's socket, stops listening and sends the
    // withdrawal.
    ASSERT_TRUE(host().reportCloseRequested());
    EXPECT_FALSE(host().isShown());
    EXPECT_TRUE(ann.waitForClosed());
    EXPECT_FALSE(host().server().isListening());
    ASSERT_TRUE(waitForRoomLines(1));
    EXPECT_EQ(roomLines().first(), kStop);
    EXPECT_EQ(host().advertiseButton().caption(), "Advertise Room");
    EXPECT_EQ(m_program->config().readText("Host Room Window Size", "Main height"), "500");
    EXPECT_EQ(m_program->config().readText("Host Room Window Size", "Main width"), "700");
    // The lobby's controls come back; only the sixth stays disabled, where on opening just the
    // fifth and seventh were enabled.
    EXPECT_EQ(mainControlsEnabled(), (QVector<bool>{true, true, true, true, true, false, true}));
    // Nothing of the closed room fires later.
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kListingRefresh) * 3));
    EXPECT_EQ(roomLines().filter(QStringLiteral("Advertis")), QStringList{kStop});

    // The next room opens at the saved size; a bad width keeps the height it read first.
    host().reportResized(QSize(900, 600));
    createRoom(RoomKind::hDuke);
    EXPECT_EQ(host().currentSize(), QSize(700, 500));
    ASSERT_TRUE(host().reportCloseRequested());
    // The height is read first and kept when the width is not a number, so the room opens 480 high
    // and stays 700 wide.
    ASSERT_TRUE(m_program->config().writeText("Host Room Window Size", "Main height", "480"));
    ASSERT_TRUE(m_program->config().writeText("Host Room Window Size", "Main width", "wide"));
    createRoom(RoomKind::hDuke);
    EXPECT_EQ(host().currentSize(), QSize(700, 480));
    ASSERT_TRUE(host().reportCloseRequested());
}

TEST_F(RoomServerWindowTest, ASizeThatCannotBeSavedIsSaidAndTheRoomClosesAllTheSame) {
    signIn();
    createRoom(RoomKind::hDuke);
    // Replacing the config file with a directory at the same path makes the save on close fail.
    ASSERT_TRUE(QFile::remove(configPath()));
    ASSERT_TRUE(QDir().mkpath(configPath()));  // nothing can be written there now
    ASSERT_TRUE(host().reportCloseRequested());
    EXPECT_FALSE(host().server().isListening());
    // Exactly one dialog names the config file, and the server has stopped all the same.
    ASSERT_EQ(m_dialogs.shown().size(), 1U);
    EXPECT_EQ(m_dialogs.shown().front().text, "Unable to save to the config file quorv.cfg");
}

TEST_F(RoomServerWindowTest, HostChatGoesToEveryMemberAndIntoTheLogOnce) {
    signIn();
    createRoom(RoomKind::hDuke);
    const QStringList logBefore = host().log().lines();
    // Sending an empty entry adds nothing to the log.
    host().pressSend();  // empty entry
    EXPECT_EQ(host().log().lines(), logBefore);

    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 2; }));
    // The host's log shows the line as the members read it: cut at the "~", beyond ASCII as
    // "?"; the first such line brings one hint.
    const qsizetype before = host().log().lines().size();
    // The "~" line is logged cut before the tilde, and the hint follows it. The two non-ASCII
    // letters of the second line each become "?", and no second hint follows.
    host().chatEntry().userEdit(QStringLiteral("gl hf ~ all"));
    host().pressSend();
    host().chatEntry().userEdit(QStringLiteral("gr\u00fc\u00dfe"));
    host().pressSend();
    host().chatEntry().userEdit(QStringLiteral("plain"));
    host().pressSend();
    EXPECT_EQ(host().log().lines().mid(before),
              (QStringList{"Host: gl hf ", QString::fromLatin1(kChatTextHint), "Host: gr??e",
                           "Host: plain"}));
    // The entry is emptied after each send.
    EXPECT_EQ(host().chatEntry().text(), "");
    // Ann receives the first line whole after the sender field, "~" included. The cut is how
    // members split the line at tildes, which is why the host logs it cut. The second line already
    // arrives with "?".
    EXPECT_TRUE(ann.waitFor([&] { return ann.linesOf(QStringLiteral("RoomChat")).size() == 3; }));
    EXPECT_EQ(
        ann.linesOf(QStringLiteral("RoomChat")),
        (QStringList{"RoomChat~Host~gl hf ~ all", "RoomChat~Host~gr??e", "RoomChat~Host~plain"}));
}

TEST_F(RoomServerWindowTest, AListedRoomIsListedAnewAfterTheLobbyReconnectsByItself) {
    signIn();
    createRoom(RoomKind::hDuke);
    ASSERT_TRUE(waitForRoomLines(3));
    // Closing the master's connections makes the lobby see itself disconnected.
    m_master.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return !m_program->lobby().isConnected(); }));
    m_master.clearLines();

    // Calls the lobby's own reconnect directly, the path it takes by itself.
    m_program->lobby().ReconnectToServer();
    auto listings = [&] { return roomLines().filter(QStringLiteral("Advertis")); };
    ASSERT_TRUE(waitUntil([&] { return listings().size() == 2; }));
    // On reconnect the room is first withdrawn and then listed again, in that order, and stays
    // advertised.
    EXPECT_EQ(listings(), (QStringList{kStop, advertised("1/8")}));
    EXPECT_EQ(host().advertiseButton().caption(), "Stop Advertising");
}

TEST_F(RoomServerWindowTest, ARoomClosedWhileOfflineDoesNotLeaveTheNextRoomUnlisted) {
    signIn();
    createRoom(RoomKind::hDuke);
    ASSERT_TRUE(waitForRoomLines(1));
    m_master.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return !m_program->lobby().isConnected(); }));
    // The close still succeeds and the caption resets, so the room is not left marked as
    // advertised.
    ASSERT_TRUE(host().reportCloseRequested());  // the withdrawal cannot be sent
    EXPECT_EQ(host().advertiseButton().caption(), "Advertise Room");

    // Reconnects through the user's Connect button.
    m_program->lobby().pressConnect();
    ASSERT_TRUE(waitUntil([&] { return m_program->lobby().isConnected(); }));
    m_master.clearLines();
    createRoom(RoomKind::hDuke);
    // The new room's first line is its listing, with no leftover withdrawal before it.
    ASSERT_TRUE(waitForRoomLines(1));
    EXPECT_EQ(roomLines().first(), advertised("1/8"));
}

TEST_F(RoomServerWindowTest, TheMapFileServerStartsWithTheRoomAndStopsWithIt) {
    signIn();
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::Any, 0));
    // Points the map file server at the occupied port so it cannot start.
    host().setMapFilePort(occupant.serverPort());
    createRoom(RoomKind::hDuke);
    // mid(1) skips the hosting line. The next two lines report the map port, which does not stop
    // the room from listening.
    EXPECT_EQ(host().log().lines().mid(1),
              (QStringList{
                  QStringLiteral("Your room failed to use TCP port %1.").arg(occupant.serverPort()),
                  "This could cause problems when sending file transfers to other "
                  "players for usermaps."}));
    EXPECT_TRUE(host().server().isListening());  // the room works all the same
    ASSERT_TRUE(host().reportCloseRequested());

    // Port 0 lets the OS choose a free port, so only the hosting line is logged and the map server
    // listens until the room closes.
    host().setMapFilePort(0);
    createRoom(RoomKind::hDuke);
    EXPECT_EQ(host().log().lines().size(), 1);
    EXPECT_TRUE(host().mapFileServer().isListening());
    ASSERT_TRUE(host().reportCloseRequested());
    EXPECT_FALSE(host().mapFileServer().isListening());
}

TEST_F(RoomServerWindowTest, ClosingTheMainWindowWithdrawsTheRoomBeforeItSignsOut) {
    signIn();
    createRoom(RoomKind::hDuke);
    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 2; }));
    ASSERT_TRUE(waitForRoomLines(1));
    m_master.clearLines();

    // Closing the main window closes the room first: Ann's socket drops and the withdrawal reaches
    // the master while the lobby is still connected.
    ASSERT_TRUE(m_program->mainWindow().reportCloseRequested());
    EXPECT_FALSE(host().isShown());
    EXPECT_TRUE(ann.waitForClosed());
    ASSERT_TRUE(waitForRoomLines(1));
    EXPECT_EQ(roomLines().first(), kStop);
}

}  // namespace
}  // namespace quorvane::testing
