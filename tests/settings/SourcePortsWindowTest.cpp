/*
 * Drives the source-ports settings window of the fixture's Program and checks how it loads and
 * writes the config file, which rows it enables, its file and folder dialogs, and its hand-over to
 * the usermaps chooser window. open() shows the window and then reports activation, and activation
 * is when the window reads the file. Losing focus and closing are when it writes. While the window
 * or its chooser is up, the main window's controls stay locked. Closing unlocks them, except
 * Connect while signed in. Dialog answers come from scripted dialogs, queued before each press.
 */
#include "settings/SourcePortsWindow.h"

#include "settings/SettingsFixture.h"
#include "settings/SourcePortRows.h"

#include <QDir>
#include <QSignalSpy>

namespace quorvane {
namespace {

// Port row indices follow the order of sourcePortRows(), and the user-map indices follow
// usermapsRows().
constexpr int kNetDuke32 = 0;
constexpr int kHDuke = 1;
constexpr int kNBlood = 4;
constexpr int kDuke3dMaps = 0;
constexpr int kBloodMaps = 1;

class SourcePortsWindowTest : public testing::SettingsFixture {
  protected:
    SourcePortsWindow& window() { return m_program->sourcePortsWindow(); }
    UsermapsChooserWindow& chooser() { return m_program->usermapsChooserWindow(); }
    // Showing alone loads nothing. The later reportActivated call reads the file, so every test
    // opens through both calls in this order.
    void open() {
        window().show();
        window().reportActivated();
    }
};

// With no config file every port row starts unticked, and its path field is disabled, empty and
// read-only. The user-map fields stay enabled. Nothing is written until the close.
TEST_F(SourcePortsWindowTest, FirstOpeningWithoutAFileShowsTheDesignAndClosingWritesEveryKey) {
    open();
    for (int row = 0; row < window().portRowCount(); ++row) {
        EXPECT_FALSE(window().portTickBox(row).isTicked()) << row;
        EXPECT_FALSE(window().portPathField(row).isEnabled()) << row;
        EXPECT_FALSE(window().portLocateButton(row).isEnabled()) << row;
        EXPECT_TRUE(window().portPathField(row).text().isEmpty()) << row;
        EXPECT_TRUE(window().portPathField(row).isReadOnly()) << row;
    }
    for (int row = 0; row < window().usermapsRowCount(); ++row) {
        EXPECT_TRUE(window().usermapsField(row).isEnabled());
        EXPECT_TRUE(window().usermapsLocateButton(row).isEnabled());
    }
    EXPECT_EQ(mainControlsEnabled(), all(false));
    EXPECT_FALSE(QFile::exists(configPath()));

    EXPECT_TRUE(window().reportCloseRequested());
    EXPECT_FALSE(window().isShown());
    EXPECT_EQ(mainControlsEnabled(), all(true));
    // The exact file text: each tick is written as 0 or 1, and every key is written even when
    // empty, in table order. Reordering sourcePortRows() therefore changes the file.
    EXPECT_EQ(configFile(),
              "[GamePath]\n"
              "NetDuke32 Checkbox=0\nNetDuke32 Path=\n"
              "hDuke Checkbox=0\nhDuke Path=\n"
              "nDuke Checkbox=0\nnDuke Path=\n"
              "EDuke32 Checkbox=0\nEDuke32 Path=\n"
              "nBlood Checkbox=0\nnBlood Path=\n"
              "VoidSW Checkbox=0\nVoidSW Path=\n"
              "\n\n[Usermaps Directorys]\n"
              "Duke3d Usermaps Path=\nBlood Usermaps Path=\nShadow Warrior Usermaps Path=\n");
}

// connectLobby signs in, which already disables Connect. Closing this window must leave Connect
// disabled while the rest of the main controls come back.
TEST_F(SourcePortsWindowTest, WhileConnectedClosingLeavesConnectDisabled) {
    connectLobby();
    Lobby& lobby = m_program->lobby();
    EXPECT_FALSE(lobby.connectButton().isEnabled());  // signed in
    open();
    EXPECT_EQ(mainControlsEnabled(), all(false));
    window().close();
    EXPECT_FALSE(lobby.connectButton().isEnabled());
    EXPECT_TRUE(lobby.sendButton().isEnabled());
    EXPECT_TRUE(lobby.chatEntry().isEnabled());
    for (MenuEntry* menu : m_program->mainWindow().menuBar().entries()) {
        EXPECT_TRUE(menu->isEnabled()) << menu->caption().toStdString();
    }
}

TEST_F(SourcePortsWindowTest, LoadingAppliesTheEnablingRuleAndPublishesTheFolders) {
    // Section and key names are matched without regard to case, and keys may come in any order. A
    // tick value is read as an integer, so 7 counts as ticked.
    writeConfig(
        "[gamepath]\nHDUKE CHECKBOX=1\nhDuke Path=/games/hduke/hduke.exe\n"
        "NBlood Path=/games/nblood/nblood\nnBlood Checkbox=0\nNetDuke32 Checkbox=7\n"
        "[Usermaps Directorys]\nDuke3d Usermaps Path=/maps/duke\nBlood Usermaps "
        "Path=/maps/blood\n");
    open();
    EXPECT_TRUE(window().portTickBox(kHDuke).isTicked());
    EXPECT_TRUE(window().portPathField(kHDuke).isEnabled());
    EXPECT_TRUE(window().portLocateButton(kHDuke).isEnabled());
    EXPECT_EQ(window().portPathField(kHDuke).text(), "/games/hduke/hduke.exe");
    EXPECT_TRUE(window().portTickBox(kNetDuke32).isTicked());  // any non-zero integer
    // An unticked row keeps its path, only disabled.
    EXPECT_FALSE(window().portTickBox(kNBlood).isTicked());
    EXPECT_FALSE(window().portPathField(kNBlood).isEnabled());
    EXPECT_EQ(window().portPathField(kNBlood).text(), "/games/nblood/nblood");
    // Loading also publishes the first two user-map folders for other code to read. The third
    // field stays empty because its key is absent.
    EXPECT_EQ(window().publishedDuke3dUsermaps(), "/maps/duke");
    EXPECT_EQ(window().publishedBloodUsermaps(), "/maps/blood");
    EXPECT_EQ(window().usermapsField(2).text(), "");
}

TEST_F(SourcePortsWindowTest, PublishedFoldersRefreshWithoutTouchingTheMainWindow) {
    // The menus are locked first, to show that refreshPublishedFolders only rereads the folders:
    // it neither shows this window nor unlocks the menus.
    m_program->mainWindow().setMenusEnabled(false);  // as room creation leaves them
    writeConfig(
        "[Usermaps Directorys]\nDuke3d Usermaps Path=/maps/duke\n"
        "Blood Usermaps Path=/maps/blood\n");
    window().refreshPublishedFolders();
    EXPECT_EQ(window().publishedDuke3dUsermaps(), "/maps/duke");
    EXPECT_EQ(window().publishedBloodUsermaps(), "/maps/blood");
    EXPECT_FALSE(window().isShown());
    EXPECT_FALSE(m_program->mainWindow().menuBar().entries().front()->isEnabled());
}

TEST_F(SourcePortsWindowTest, UntickingKeepsThePathAndTickingBringsItBack) {
    writeConfig("[GamePath]\nhDuke Checkbox=1\nhDuke Path=/games/hduke\n");
    open();
    // Unticking disables the locate button but keeps the path text. The focus loss that follows
    // writes the tick as false and leaves the stored path as it was.
    window().portTickBox(kHDuke).userToggle(false);
    EXPECT_FALSE(window().portLocateButton(kHDuke).isEnabled());
    window().reportFocusLost();
    ConfigStore& config = m_program->config();
    EXPECT_FALSE(config.readBool("GamePath", "hDuke Checkbox", true));
    EXPECT_EQ(config.readText("GamePath", "hDuke Path"), "/games/hduke");

    // Reactivating reloads from the file, so the kept path comes back, and ticking the row again
    // re-enables it.
    window().reportActivated();
    EXPECT_EQ(window().portPathField(kHDuke).text(), "/games/hduke");
    window().portTickBox(kHDuke).userToggle(true);
    EXPECT_TRUE(window().portPathField(kHDuke).isEnabled());
    window().reportFocusLost();
    EXPECT_TRUE(config.readBool("GamePath", "hDuke Checkbox", false));
    EXPECT_EQ(config.readText("GamePath", "hDuke Path"), "/games/hduke");
}

TEST_F(SourcePortsWindowTest, LocateOffersEachRowsExecutableAndKeepsThePick) {
    open();
    for (int row = 0; row < window().portRowCount(); ++row) {
        // Every row is ticked first, because the locate button of an unticked row opens nothing,
        // as the next test shows.
        window().portTickBox(row).userToggle(true);
    }
    // The queued text is what the next dialog returns.
    m_dialogs.queueText(QStringLiteral("/games/hduke/hDuke"));
    window().pressLocatePort(kHDuke);
    // The picked path is shown with native separators, so on Windows the slashes become
    // backslashes.
    EXPECT_EQ(window().portPathField(kHDuke).text(),
              QDir::toNativeSeparators("/games/hduke/hDuke"));
    // Picked paths are stored at once: the load step that follows the dialog reads them back.
    window().reportActivated();
    EXPECT_EQ(window().portPathField(kHDuke).text(),
              QDir::toNativeSeparators("/games/hduke/hDuke"));

    // One cancelled answer per row: each cancel must leave its field unchanged, and the loop
    // records one filter per row in row order.
    m_dialogs.clear();
    for (int row = 0; row < window().portRowCount(); ++row) {
        m_dialogs.queueText(std::nullopt);  // cancelled
        window().pressLocatePort(row);
    }
    EXPECT_EQ(window().portPathField(kHDuke).text(),
              QDir::toNativeSeparators("/games/hduke/hDuke"));
    QStringList filters;
    for (const auto& shown : m_dialogs.shown()) {
        EXPECT_EQ(shown.kind, "openfile");
        filters.append(shown.text);
    }
#ifdef Q_OS_WIN
    EXPECT_EQ(filters.at(1), "hDuke Executable (hduke.exe)");
#else
    EXPECT_EQ(
        filters,
        (QStringList{
            "NetDuke32 Executable (netduke32.exe netduke32)", "hDuke Executable (hduke.exe hduke)",
            "nDuke Executable (nduke.exe nduke)", "EDuke32 Executable (eduke32.exe eduke32)",
            "nBlood Executable (nblood.exe nblood)", "VoidSW Executable (voidsw.exe voidsw)"}));
#endif
}

// On a first start every row is unticked, so this press opens no dialog.
TEST_F(SourcePortsWindowTest, LocateOfADisabledRowOpensNothing) {
    open();
    window().pressLocatePort(kNBlood);
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(SourcePortsWindowTest, FolderPickerFillsThePressedRowsFolder) {
    window().setFolderPickerAvailable(true);
    open();
    // The trailing slash of the picked folder is dropped before it is shown and stored.
    m_dialogs.queueText(QStringLiteral("/maps/blood/"));
    window().pressLocateUsermaps(kBloodMaps);
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown()[0].kind, "folder");
    EXPECT_EQ(window().usermapsField(kBloodMaps).text(), QDir::toNativeSeparators("/maps/blood"));
    EXPECT_EQ(window().usermapsField(kDuke3dMaps).text(), "");

    // Cancelling keeps the earlier folder, which is already in the file because a picked folder is
    // written when it is picked.
    m_dialogs.queueText(std::nullopt);
    window().pressLocateUsermaps(kBloodMaps);
    EXPECT_EQ(window().usermapsField(kBloodMaps).text(), QDir::toNativeSeparators("/maps/blood"));
    EXPECT_EQ(m_program->config().readText("Usermaps Directorys", "Blood Usermaps Path"),
              QDir::toNativeSeparators("/maps/blood"));
}

TEST(SourcePortsFolderPickerTest, OnWindowsOnlyTenAndLaterHaveIt) {
    // Windows 7, 8 and 8.1 all report major version 6.
    EXPECT_FALSE(SourcePortsWindow::windowsHasFolderPicker(6));
    EXPECT_FALSE(SourcePortsWindow::windowsHasFolderPicker(7));
    // Of the three versions checked, only 10 is reported to have the folder picker.
    EXPECT_TRUE(SourcePortsWindow::windowsHasFolderPicker(10));
}

// Without the folder picker, a user-map locate hides this window and shows the chooser instead of
// a dialog, and the main controls stay locked the whole time.
TEST_F(SourcePortsWindowTest, ChooserFillsOnlyTheActivePagesFolder) {
    writeConfig("[Usermaps Directorys]\nDuke3d Usermaps Path=/maps/duke\n");
    window().setFolderPickerAvailable(false);
    open();
    window().choosePage(1);  // "Blood"
    // Expects exactly two visibility changes: a hide when the chooser opens and a show when it
    // hands back.
    QSignalSpy visibility(&window(), &WindowLogic::visibilityChanged);
    window().pressLocateUsermaps(kBloodMaps);
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_FALSE(window().isShown());
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_FALSE(visibility.at(0).at(0).toBool());  // hidden for the chooser
    EXPECT_TRUE(chooser().isShown());
    EXPECT_EQ(mainControlsEnabled(), all(false));  // still locked while choosing

    chooser().reportActivated();
    // The chooser lists the drives when it is activated, and the test needs at least one entry.
    ASSERT_FALSE(chooser().drives().entries().isEmpty());
    chooser().selectFolder(sandboxPath());
    EXPECT_EQ(chooser().folderField().text(), QDir::toNativeSeparators(sandboxPath()));
    // Save fills the field of the page that was active when locate was pressed, and writes it, so
    // the reload after reactivation shows it. Fields of other pages keep their values.
    chooser().pressSave();
    EXPECT_FALSE(chooser().isShown());
    EXPECT_TRUE(window().isShown());
    ASSERT_EQ(visibility.count(), 2);
    EXPECT_TRUE(visibility.at(1).at(0).toBool());
    window().reportActivated();  // the window comes back and loads
    EXPECT_EQ(window().usermapsField(kBloodMaps).text(), QDir::toNativeSeparators(sandboxPath()));
    EXPECT_EQ(window().usermapsField(kDuke3dMaps).text(), "/maps/duke");
    EXPECT_EQ(window().usermapsField(2).text(), "");
    EXPECT_EQ(window().publishedBloodUsermaps(), QDir::toNativeSeparators(sandboxPath()));
    EXPECT_EQ(mainControlsEnabled(), all(false));
    window().close();
    EXPECT_EQ(mainControlsEnabled(), all(true));
}

// The chooser's close box hands back like Save does, and still fills the active page's field.
TEST_F(SourcePortsWindowTest, ChooserClosedByItsCloseBoxHandsBackToo) {
    window().setFolderPickerAvailable(false);
    open();
    window().choosePage(2);  // "Shadow Warrior"
    window().pressLocateUsermaps(2);
    chooser().selectFolder(sandboxPath());
    EXPECT_TRUE(chooser().reportCloseRequested());
    EXPECT_TRUE(window().isShown());
    EXPECT_EQ(window().usermapsField(2).text(), QDir::toNativeSeparators(sandboxPath()));

    // From a page without a user-map folder the chooser fills nothing.
    window().choosePage(3);  // "Custom DOS games"
    window().pressLocateUsermaps(0);
    chooser().selectFolder(QDir::rootPath());
    chooser().pressSave();
    // Page 3 has no user-map row, so both of the first two fields stay empty.
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(window().usermapsField(row).text(), "") << row;
    }
}

// A chooser with a fixed drive list. For "/mnt/games/duke" it opens on "/mnt/games", not on "/"
// and not on "/mnt/gam". The latter is a string prefix of the folder but not a folder that holds
// it.
TEST_F(SourcePortsWindowTest, ChooserOpensOnTheDriveHoldingTheFolder) {
    UsermapsChooserWindow chooser(window(), [] {
        return QStringList{QStringLiteral("/"), QStringLiteral("/mnt/games"),
                           QStringLiteral("/mnt/gam")};
    });
    chooser.open(QStringLiteral("/mnt/games/duke"));
    EXPECT_EQ(chooser.driveRoot(), "/mnt/games");
    EXPECT_EQ(chooser.selectedFolder(), "/mnt/games/duke");
    chooser.close();
    // An empty folder falls back to the first drive, and the selection starts at that drive's
    // root.
    chooser.open(QString());
    EXPECT_EQ(chooser.driveRoot(), "/");
    EXPECT_EQ(chooser.selectedFolder(), "/");
    QSignalSpy moved(&chooser, &UsermapsChooserWindow::selectionMoved);
    // Choosing a drive moves the selection and the field to that drive's root and emits
    // selectionMoved once.
    chooser.drives().userChoose(2);
    EXPECT_EQ(chooser.selectedFolder(), "/mnt/gam");
    EXPECT_EQ(chooser.folderField().text(), QDir::toNativeSeparators("/mnt/gam"));
    EXPECT_EQ(moved.count(), 1);
}

}  // namespace
}  // namespace quorvane
