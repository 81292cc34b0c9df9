/*
 * Exercises the settings windows as widgets over the window logic that a Program builds from a
 * sandbox config file. The Networking view's nickname and port fields are tested for their
 * character filtering and limits, and the Source Ports view for its tick boxes, Locate buttons and
 * pages. The usermaps chooser is tested for its folder tree, and Esc is checked to close each
 * window. Each test builds a view over the program's logic, drives the widget with QTest and
 * checks both the widget and the logic's field, so a change has to reach both sides. Dialogs go to
 * ScriptedDialogs, whose shown() list the Locate test reads.
 */
#include "views/NetworkingView.h"
#include "views/SourcePortsView.h"
#include "views/UsermapsChooserView.h"

#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"
#include "views/FlatTabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

namespace quorvane {
namespace {

class SettingsViewsTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Each test gets its own Program, reading quorv.cfg from its own sandbox, with scripted
        // dialogs.
        m_program = std::make_unique<Program>(
            ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, m_dialogs);
    }

    // Clears a field the way the user would, with Backspace.
    static void erase(QLineEdit* field) {
        // end(false) moves the caret to the end without selecting anything, so each Backspace
        // removes the last character until the field is empty.
        field->end(false);
        while (!field->text().isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        }
    }

    testing::ScriptedDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
};

TEST_F(SettingsViewsTest, NicknameFieldsTakeOnlyTheAlphabet) {
    NetworkingView view(m_program->networkingWindow());
    NetworkingWindow& logic = m_program->networkingWindow();
    QLineEdit* nickname = view.nicknameField();
    // The field starts with the default "Build-game player", so it is emptied first.
    erase(nickname);
    EXPECT_EQ(logic.nicknameField().text(), "");

    // The space, "~", ",", "!" and "." are dropped, leaving "Duke_[1]{x}(*)-".
    QTest::keyClicks(nickname, QStringLiteral("Du ke~,_[1]{x}(*)-!."));
    // Characters beyond ASCII, as a keyboard layout delivers them.
    for (const QString& text : {QStringLiteral("\u00e9"), QStringLiteral("\u0100")}) {
        // The two characters arrive as key text with no key code, and both are left out.
        QTest::sendKeyEvent(QTest::Click, nickname, Qt::Key_unknown, text, Qt::NoModifier);
    }
    EXPECT_EQ(nickname->text(), "Duke_[1]{x}(*)-");
    EXPECT_EQ(logic.nicknameField().text(), "Duke_[1]{x}(*)-");
    // The lobby's nickname follows as the user types, not only when the settings are saved.
    EXPECT_EQ(m_program->lobby().nickname().text(), "Duke_[1]{x}(*)-");  // the live copy

    // Nothing comes in from the clipboard, by key, middle button or a context menu.
    QGuiApplication::clipboard()->setText(QStringLiteral("evil~text,"));
    QTest::keyClick(nickname, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(nickname, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(nickname, Qt::MiddleButton);
    EXPECT_EQ(nickname->text(), "Duke_[1]{x}(*)-");
    EXPECT_EQ(nickname->contextMenuPolicy(), Qt::NoContextMenu);
    // With drops off, dragged text cannot get in either.
    EXPECT_FALSE(nickname->acceptDrops());

    // Backspace and the caret keys still work.
    QTest::keyClick(nickname, Qt::Key_Home);
    QTest::keyClick(nickname, Qt::Key_Delete);
    QTest::keyClick(nickname, Qt::Key_End);
    QTest::keyClick(nickname, Qt::Key_Backspace);
    // Home then Delete removes the "D", and End then Backspace removes the "-", so
    // "Duke_[1]{x}(*)-" becomes "uke_[1]{x}(*)".
    EXPECT_EQ(logic.nicknameField().text(), "uke_[1]{x}(*)");

    QLineEdit* inGame = view.inGameNicknameField();
    erase(inGame);
    QTest::keyClicks(inGame, QStringLiteral("abc def~ghijklmnop"));
    // With the space and "~" left out, "abcdefghijklmnop" remains, and it is cut to the first ten
    // letters.
    EXPECT_EQ(logic.inGameNicknameField().text(), "abcdefghij");  // at most ten
    QTest::keyClicks(nickname, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
    // The nickname already holds 13 characters, so only 19 of the 36 typed are kept, stopping at
    // 32.
    EXPECT_EQ(logic.nicknameField().text().size(), 32);
}

TEST_F(SettingsViewsTest, ANicknameFieldSaysWhatItLeftOut) {
    NetworkingView view(m_program->networkingWindow());
    m_program->networkingWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // With fading and animation off, the tip is shown at once and can be checked straight away.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    const QString takes =
        QStringLiteral("A nickname takes letters A-Z and a-z, digits and ( ) * - [ ] _ { } only.");
    for (QLineEdit* field : {view.nicknameField(), view.inGameNicknameField()}) {
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("~"));
        EXPECT_TRUE(QToolTip::isVisible());
        // The tip names the refused character and then states the rule.
        EXPECT_EQ(QToolTip::text(), QStringLiteral("\"~\" is left out. ") + takes);
        QToolTip::hideText();
        EXPECT_EQ(field->toolTip(), takes);  // said before anything is typed, too
    }
}

TEST_F(SettingsViewsTest, PortFieldsTakeAtMostFiveDigits) {
    NetworkingView view(m_program->networkingWindow());
    NetworkingWindow& logic = m_program->networkingWindow();
    for (QLineEdit* port : {view.gamePortField(), view.roomPortField()}) {
        erase(port);
        // Only the digits 12345678 remain, and the field keeps the first five.
        QTest::keyClicks(port, QStringLiteral("1a2 -3.4~5678"));
        EXPECT_EQ(port->text(), "12345");
        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
        QTest::keyClick(port, Qt::Key_Backspace);
        QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
        // Backspace leaves "1234", and pasting "99" would make six digits, so the paste is refused
        // whole rather than cut.
        EXPECT_EQ(port->text(), "1234");
    }
    EXPECT_EQ(logic.gamePortField().text(), "1234");
    EXPECT_EQ(logic.roomPortField().text(), "1234");
}

TEST_F(SettingsViewsTest, NetworkingPagesShowTheDesign) {
    NetworkingView view(m_program->networkingWindow());
    // Designed size of the window.
    EXPECT_EQ(view.size(), QSize(488, 491));
    EXPECT_EQ(view.pages()->pageButton(0)->text(), "Player profile");
    EXPECT_EQ(view.pages()->pageButton(1)->text(), "Networking");
    EXPECT_EQ(view.nicknameField()->text(), "Build-game player");
    EXPECT_EQ(view.gamePortField()->text(), "23513");
    EXPECT_TRUE(view.upnpBox()->isChecked());
    EXPECT_EQ(view.upnpBox()->text(), "Enable automatic port forwarding, using UPnP.");
    EXPECT_TRUE(view.note()->isReadOnly());
    // The note shows the logic's port-forwarding note line by line.
    EXPECT_EQ(view.note()->toPlainText().split(QLatin1Char('\n')),
              NetworkingWindow::portForwardingNote());
    // The lobby may lock the nickname; the widget follows.
    m_program->networkingWindow().nicknameField().setEnabled(false);
    EXPECT_FALSE(view.nicknameField()->isEnabled());
}

TEST_F(SettingsViewsTest, TickingARowEnablesItsPathAndLocate) {
    // nBlood is ticked with a path, while hDuke has a path but is not ticked.
    writeFile(
        QStringLiteral("quorv.cfg"),
        "[GamePath]\nnBlood Checkbox=1\nnBlood Path=/games/nblood\nhDuke Path=/games/hduke\n");
    SourcePortsWindow& logic = m_program->sourcePortsWindow();
    SourcePortsView view(logic);
    constexpr int kHDuke = 1;
    constexpr int kNBlood = 4;
    // Before the window is shown, the unticked hDuke row's path and Locate are disabled.
    EXPECT_FALSE(view.portPathField(kHDuke)->isEnabled());
    EXPECT_FALSE(view.portLocateButton(kHDuke)->isEnabled());
    logic.show();
    logic.reportActivated();
    EXPECT_TRUE(view.portPathField(kNBlood)->isEnabled());
    EXPECT_TRUE(view.portLocateButton(kNBlood)->isEnabled());
    EXPECT_EQ(view.portPathField(kNBlood)->text(), "/games/nblood");
    // The path field takes no typing.
    EXPECT_TRUE(view.portPathField(kNBlood)->isReadOnly());

    QTest::mouseClick(view.portTickBox(kHDuke), Qt::LeftButton);
    EXPECT_TRUE(logic.portTickBox(kHDuke).isTicked());
    EXPECT_TRUE(view.portPathField(kHDuke)->isEnabled());
    EXPECT_TRUE(view.portLocateButton(kHDuke)->isEnabled());
    QTest::mouseClick(view.portTickBox(kHDuke), Qt::LeftButton);
    EXPECT_FALSE(view.portPathField(kHDuke)->isEnabled());
    EXPECT_FALSE(view.portLocateButton(kHDuke)->isEnabled());
    // Unticking disables the row again but keeps the path that was configured.
    EXPECT_EQ(view.portPathField(kHDuke)->text(), "/games/hduke");

    // A disabled Locate opens nothing; an enabled one opens the row's dialog.
    QTest::mouseClick(view.portLocateButton(kHDuke), Qt::LeftButton);
    EXPECT_TRUE(m_dialogs.shown().empty());
    QTest::mouseClick(view.portLocateButton(kNBlood), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    // The nBlood row's Locate opens a dialog whose text starts with the nBlood executable filter.
    EXPECT_TRUE(m_dialogs.shown()[0].text.startsWith("nBlood Executable (nblood.exe"));
    logic.close();
}

TEST_F(SettingsViewsTest, PageButtonsFollowAndDriveTheActivePage) {
    SourcePortsWindow& logic = m_program->sourcePortsWindow();
    SourcePortsView view(logic);
    EXPECT_EQ(view.size(), QSize(594, 461));
    QStringList captions;
    for (int page = 0; page < 5; ++page) {
        captions.append(view.pages()->pageButton(page)->text());
    }
    EXPECT_EQ(captions, (QStringList{"Duke Nukem 3D", "Blood", "Shadow Warrior", "Custom DOS games",
                                     "DOSBox"}));
    // The check runs both ways: a button click moves the logic's page, and choosePage moves the
    // view and checks the matching button.
    QTest::mouseClick(view.pages()->pageButton(1), Qt::LeftButton);
    EXPECT_EQ(logic.currentPage(), 1);
    EXPECT_EQ(view.pages()->currentPage(), 1);
    logic.choosePage(2);
    EXPECT_EQ(view.pages()->currentPage(), 2);
    EXPECT_TRUE(view.pages()->pageButton(2)->isChecked());
}

TEST_F(SettingsViewsTest, ChooserTreeSelectionFillsTheFieldAndSaveHandsItBack) {
    ASSERT_TRUE(QDir(sandboxPath()).mkpath(QStringLiteral("maps/blood")));
    // canonicalPath is used so the folder compares equal to the paths the file-system model
    // reports.
    const QString folder = QDir(sandboxPath(QStringLiteral("maps/blood"))).canonicalPath();
    SourcePortsWindow& sourcePorts = m_program->sourcePortsWindow();
    UsermapsChooserWindow& logic = m_program->usermapsChooserWindow();
    UsermapsChooserView view(logic);
    // With the folder picker marked unavailable, Locate on page 1 opens the usermaps chooser, as
    // isShown confirms.
    sourcePorts.setFolderPickerAvailable(false);
    sourcePorts.show();
    sourcePorts.choosePage(1);
    sourcePorts.pressLocateUsermaps(1);
    ASSERT_TRUE(logic.isShown());
    EXPECT_GE(view.drives()->count(), 1);

    // Opening at a folder selects it in the tree and shows it in the field with native separators.
    logic.open(folder);
    auto* model = qobject_cast<QFileSystemModel*>(view.folders()->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->filePath(view.folders()->currentIndex()), folder);
    EXPECT_EQ(view.folderField()->text(), QDir::toNativeSeparators(folder));

    const QModelIndex parentFolder = model->index(QFileInfo(folder).absolutePath());
    // Picking the parent folder in the tree changes the logic's selected folder.
    view.folders()->setCurrentIndex(parentFolder);
    EXPECT_EQ(logic.selectedFolder(), QFileInfo(folder).absolutePath());
    EXPECT_TRUE(view.folderField()->isReadOnly());

    // Save hides the chooser, shows Source Ports again and fills page 1's usermaps field with the
    // chosen folder.
    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(logic.isShown());
    EXPECT_TRUE(sourcePorts.isShown());
    EXPECT_EQ(sourcePorts.usermapsField(1).text(),
              QDir::toNativeSeparators(QFileInfo(folder).absolutePath()));
    sourcePorts.close();
}

TEST_F(SettingsViewsTest, EscClosesEachSettingsWindow) {
    SourcePortsView sourcePorts(m_program->sourcePortsWindow());
    NetworkingView networking(m_program->networkingWindow());
    UsermapsChooserView chooser(m_program->usermapsChooserWindow());
    struct Case {
        WindowLogic& logic;
        QWidget* window;
        // Each case pairs a window's logic with its view and the widget that gets the Esc.
        QWidget* focus;  // Esc typed here
    };
    const Case cases[] = {
        {m_program->sourcePortsWindow(), &sourcePorts, sourcePorts.portTickBox(0)},
        {m_program->networkingWindow(), &networking, networking.nicknameField()},
        {m_program->usermapsChooserWindow(), &chooser, chooser.folders()},
    };
    for (const Case& entry : cases) {
        entry.logic.show();
        // The key is sent only once the window is active, and the title is printed if it never
        // becomes active.
        ASSERT_TRUE(testing::waitUntil([&entry] {
            return QApplication::activeWindow() == entry.window;
        })) << entry.logic.title().toStdString();
        // Each settings window keeps on top of other windows.
        EXPECT_TRUE(entry.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        entry.focus->setFocus();
        QTest::keyClick(entry.focus, Qt::Key_Escape);
        // Esc closes the logic and hides the widget.
        EXPECT_FALSE(entry.logic.isShown()) << entry.logic.title().toStdString();
        EXPECT_FALSE(entry.window->isVisible());
    }
    m_program->sourcePortsWindow().close();  // the chooser hands back to it
}

}  // namespace
}  // namespace quorvane
