/*
 * Builds a whole Program on a sandbox config path and checks the main window: the window titles,
 * the menu tree and which entries are enabled, and what each entry opens. It also checks start-up,
 * which reads the saved size, nickname and ports, and with the default settings requests a port
 * mapping and raises the start-up tasks. Closing writes the size and only afterwards requests the
 * quit, and a failed write holds the quit until its message is closed. Quit from the menu skips
 * the write.
 */
#include "shell/MainWindow.h"

#include "fakes/ScriptedDialogs.h"
#include "platform/LocalAddress.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace quorvane {
namespace {

class MainWindowTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // ProgramOptions takes the config path, then a working folder, then a third value, both
        // left empty here. The dialogs are scripted, so nothing waits for a person.
        m_program = std::make_unique<Program>(ProgramOptions{configPath(), {}, {}}, m_dialogs);
    }

    QString configPath() const { return sandboxPath(QStringLiteral("quorv.cfg")); }
    MainWindow& window() { return m_program->mainWindow(); }
    MenuEntry* entry(const QStringList& path) {
        MenuEntry* current = &window().menuBar();
        for (const QString& caption : path) {
            // Once a caption is not found, the remaining steps stay null instead of dereferencing,
            // so a wrong path fails the assertion rather than crashing.
            current = current ? current->find(caption) : nullptr;
        }
        return current;
    }

    testing::ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
};

TEST_F(MainWindowTest, EightWindowsExistWithTheirTitles) {
    const QStringList titles = {
        m_program->mainWindow().title(),       m_program->sourcePortsWindow().title(),
        m_program->networkingWindow().title(), m_program->usermapsChooserWindow().title(),
        m_program->createRoomWindow().title(), m_program->roomServerWindow().title(),
        m_program->roomWindow().title(),       m_program->manualJoinWindow().title()};
    // One title per window, in the same order as the list above.
    EXPECT_EQ(titles, (QStringList{"Quorvane Alpha Version 3836", "Source Ports",
                                   "Multiplayer and networking", "Choose a Usermaps location",
                                   "Create a hDuke room.", "hDuke Room Server", "Room",
                                   "Join a Room manually"}));
}

TEST_F(MainWindowTest, MenuHasTheDesignedEntriesAndStates) {
    struct Case {
        QStringList path;
        bool enabled;
    };
    // An entry can be disabled while entries under it are enabled: "Create a room" itself is
    // disabled, yet the ports beneath it can be chosen.
    const Case cases[] = {
        {{"Action", "Single Player"}, false},  // nothing behind it
        {{"Action", "Create a room"}, false},
        {{"Action", "Create a room", "Duke Nukem 3D", "hDuke"}, true},
        {{"Action", "Create a room", "Duke Nukem 3D", "NetDuke32"}, true},
        {{"Action", "Create a room", "Shadow Warrior"}, false},  // no port that can be launched
        {{"Action", "Create a room", "Blood: One Unit Whole Blood", "NBlood"}, true},
        {{"Action", "Join a room manually"}, false},
        {{"Action", "Quit"}, true},
        {{"Settings", "Source Ports"}, true},
        {{"Settings", "Multiplayer and Networking"}, true},
        {{"Help", "About"}, true},
    };
    for (const auto& c : cases) {
        MenuEntry* found = entry(c.path);
        ASSERT_NE(found, nullptr) << c.path.join(" > ").toStdString();
        EXPECT_EQ(found->isEnabled(), c.enabled) << c.path.join(" > ").toStdString();
    }
    // Page names appear only under "Create a room", not directly under Action.
    EXPECT_TRUE(window().menuBar().find("Action")->find("Shadow Warrior") == nullptr);
}

// Locking the menus also blocks choose() when it is called directly, so a locked main window
// cannot quit.
TEST_F(MainWindowTest, EntriesUnderADisabledMenuCannotBeChosen) {
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    window().setMenusEnabled(false);
    entry({"Action", "Quit"})->choose();
    EXPECT_EQ(quit.count(), 0);
    window().setMenusEnabled(true);
    entry({"Action", "Quit"})->choose();
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MainWindowTest, MenuEntriesOpenTheirWindows) {
    entry({"Settings", "Source Ports"})->choose();
    EXPECT_TRUE(m_program->sourcePortsWindow().isShown());
    entry({"Settings", "Multiplayer and Networking"})->choose();
    EXPECT_TRUE(m_program->networkingWindow().isShown());
    // Disabled as designed, but wired: enabling the entry is all it would take to offer it.
    MenuEntry* joinManually = entry({"Action", "Join a room manually"});
    joinManually->choose();
    EXPECT_FALSE(m_program->manualJoinWindow().isShown());
    joinManually->setEnabled(true);
    joinManually->choose();
    EXPECT_TRUE(m_program->manualJoinWindow().isShown());
}

TEST_F(MainWindowTest, AboutShowsFourParagraphs) {
    entry({"Help", "About"})->choose();
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    const auto& about = m_dialogs.shown().front();
    EXPECT_EQ(about.kind, "message");
    EXPECT_EQ(about.caption, "About Quorvane");
    // Paragraphs are split on blank lines. The first paragraph has two lines, one of which holds
    // the window title.
    const QStringList paragraphs = about.text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_EQ(paragraphs[0].split('\n').size(), 2);
    EXPECT_TRUE(paragraphs[0].contains("Quorvane Alpha Version 3836"));
    EXPECT_EQ(paragraphs[2],
              "Quorvane is a games launcher that lets you host Game Rooms and advertise them on "
              "the Rooms List with a Lobby for players to find each other and play games online "
              "helping players get connected for Netplay Games.");
}

// With no file the designed values are used: 485 by 435, the default nickname, game port 23513 and
// room port 8501.
TEST_F(MainWindowTest, FirstStartWithoutAFileKeepsTheDesignedValues) {
    QSignalSpy mapping(&window(), &MainWindow::portMappingRequested);
    QSignalSpy startupTasks(&window(), &MainWindow::startupTasksDue);
    m_program->start();
    EXPECT_TRUE(window().isShown());
    EXPECT_EQ(window().currentSize(), QSize(485, 435));
    EXPECT_EQ(m_program->lobby().nickname().text(), "Build-game player");
    EXPECT_EQ(window().gamePort(), "23513");
    EXPECT_EQ(window().roomPort(), "8501");
    // The UPnP box is ticked by design, so a first start asks for the mapping.
    ASSERT_EQ(mapping.count(), 1);
    // The mapping request carries the local IPv4 address, the game port and the room port, with
    // the ports as text.
    EXPECT_EQ(mapping.at(0), (QVariantList{platform::localIPv4Address(), "23513", "8501"}));
    EXPECT_FALSE(m_program->networkingWindow().isShown());
    EXPECT_EQ(startupTasks.count(), 1);
}

// The hint is logged only when no config file existed. Closing the first program writes the file,
// so a second Program on the same path starts without the hint.
TEST_F(MainWindowTest, OnlyTheFirstStartTellsWhatToDoFirst) {
    const QString hint =
        QStringLiteral("Set your nickname and source ports under Settings, then press Connect.");
    m_program->start();
    EXPECT_EQ(m_program->lobby().log().lines().count(hint), 1);
    window().close();  // writes the file
    ASSERT_TRUE(QFile::exists(configPath()));
    testing::ScriptedDialogs dialogs;
    Program next(ProgramOptions{configPath(), {}, {}}, dialogs);
    next.start();
    EXPECT_EQ(next.lobby().log().lines().count(hint), 0);
}

TEST_F(MainWindowTest, FirstShowAppliesTheSavedSizeWithItsSkipRules) {
    struct Case {
        const char* file;
        QSize expected;
    };
    // Height is needed: a missing or non-numeric height skips both values, while a missing or bad
    // width keeps only the designed width. For example, height 600 with width "wide" gives 485 by
    // 600.
    const Case cases[] = {
        {"[Window Size]\nMain height=600\nMain width=900\n", QSize(900, 600)},
        {"[Window Size]\nMain height=600\n", QSize(485, 600)},  // width absent
        {"[Window Size]\nMain height=600\nMain width=wide\n", QSize(485, 600)},
        {"[Window Size]\nMain height=tall\nMain width=900\n", QSize(485, 435)},  // skip all
        {"[Window Size]\nMain width=900\n", QSize(485, 435)},
        {"[Other]\nx=1\n", QSize(485, 435)},
    };
    // Each case rewrites the file and starts a fresh Program, so the cases share no state.
    for (const auto& c : cases) {
        writeFile(QStringLiteral("quorv.cfg"), c.file);
        testing::ScriptedDialogs dialogs;
        Program program(ProgramOptions{configPath(), {}, {}}, dialogs);
        program.start();
        EXPECT_EQ(program.mainWindow().currentSize(), c.expected) << c.file;
    }
}

TEST_F(MainWindowTest, TheOpeningSizeIsSettledBeforeTheWindowIsCentred) {
    // The view centres the window when told; by then the saved size and the minimum must both
    // be in place, or the window grows off-centre after it appears.
    struct Case {
        const char* file;
        QSize size;
    };
    const Case cases[] = {
        {"", QSize(485, 435)},  // no file: the designed size, which the minimum then widens
        {"[Window Size]\nMain height=600\nMain width=900\n", QSize(900, 600)},
    };
    for (const Case& c : cases) {
        // An empty entry writes nothing, and it runs first, before any case has written the file.
        if (*c.file != '\0') {
            writeFile(QStringLiteral("quorv.cfg"), c.file);
        }
        testing::ScriptedDialogs dialogs;
        Program program(ProgramOptions{configPath(), {}, {}}, dialogs);
        MainWindow& main = program.mainWindow();
        QVector<std::pair<QSize, QSize>> settled;  // size and minimum when centring was asked
        // openingSizeSettled is the moment the view centres the window, so the lambda records the
        // size and the minimum at that instant.
        QObject::connect(&main, &MainWindow::openingSizeSettled, &main, [&] {
            settled.append({main.currentSize(), main.minimumSize()});
        });
        program.start();
        ASSERT_EQ(settled.size(), 1) << c.file;
        EXPECT_EQ(settled[0].first, c.size) << c.file;
        // The minimum is already in place when centring is asked, whatever size was opened.
        EXPECT_EQ(settled[0].second, QSize(771, 516)) << c.file;
    }
}

TEST_F(MainWindowTest, FirstShowReadsNicknameAndPortsFromTheFile) {
    writeFile(QStringLiteral("quorv.cfg"),
              "[Nicknames]\nLauncher Nickname=Duke_Fan\n[Configured Ports]\nUDPPort=30000\n"
              "TCPPort=9000\n");
    m_program->start();
    EXPECT_EQ(m_program->lobby().nickname().text(), "Duke_Fan");
    EXPECT_EQ(window().gamePort(), "30000");
    EXPECT_EQ(window().roomPort(), "9000");
}

TEST_F(MainWindowTest, FirstShowMakesTheWorkingFolderCurrent) {
    const QString before = QDir::currentPath();
    testing::ScriptedDialogs dialogs;
    // The second option is the working folder, and start() makes it current. The test restores the
    // old current path afterwards so later tests are unaffected.
    Program program(ProgramOptions{configPath(), sandboxPath(), {}}, dialogs);
    program.start();
    // Canonical paths are compared because the sandbox path may go through a link that currentPath
    // resolves differently.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(sandboxPath()).canonicalPath());
    QDir::setCurrent(before);
}

TEST_F(MainWindowTest, ActivationSetsTheMinimumSize) {
    m_program->start();
    window().reportActivated();
    EXPECT_EQ(window().minimumSize(), QSize(771, 516));
}

TEST_F(MainWindowTest, ClosingSavesTheSizeThenEndsTheProgram) {
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    m_program->start();
    // reportResized records the size that closing will write.
    window().reportResized(QSize(1024, 700));
    EXPECT_TRUE(window().reportCloseRequested());
    EXPECT_EQ(quit.count(), 1);
    ConfigStore config(configPath());
    EXPECT_EQ(config.readText("Window Size", "Main height"), "700");
    EXPECT_EQ(config.readText("Window Size", "Main width"), "1024");
    // A successful write shows no dialog.
    EXPECT_TRUE(m_dialogs.shown().empty());
}

// Quit from the menu emits quitRequested without writing, so the sizes from the file stay as they
// were.
TEST_F(MainWindowTest, QuitDoesNotSaveTheSize) {
    writeFile(QStringLiteral("quorv.cfg"), "[Window Size]\nMain height=600\nMain width=800\n");
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    m_program->start();
    window().reportResized(QSize(1024, 700));
    entry({"Action", "Quit"})->choose();
    EXPECT_EQ(quit.count(), 1);
    ConfigStore config(configPath());
    EXPECT_EQ(config.readText("Window Size", "Main height"), "600");
    EXPECT_EQ(config.readText("Window Size", "Main width"), "800");
}

TEST_F(MainWindowTest, AFailedSizeWriteIsShownBeforeTheProgramEnds) {
    testing::ScriptedDialogs dialogs;
    // Held messages stay open until closePendingMessages, which shows that the quit waits for the
    // message to be dismissed.
    dialogs.holdMessages(true);
    // The config path lies inside a folder that does not exist, so writing the size fails.
    Program program(ProgramOptions{sandboxPath("no-such-folder/quorv.cfg"), {}, {}}, dialogs);
    QSignalSpy quit(&program.mainWindow(), &MainWindow::quitRequested);
    program.start();
    EXPECT_TRUE(program.mainWindow().reportCloseRequested());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().text, "Unable to save to the config file quorv.cfg");
    EXPECT_EQ(quit.count(), 0);
    dialogs.closePendingMessages();
    EXPECT_EQ(quit.count(), 1);
}

}  // namespace
}  // namespace quorvane
