/*
 * Tests that the main window's widget view mirrors its logic object. The menu bar's actions follow
 * the logic's menu entries for enabling and choosing, and the mnemonics and accessible names must
 * match the designed menus. The window's title, size and close steps go through the program, and
 * fields, buttons and the message log stay bound in both directions. Each fixture test works on a
 * Program built on a sandbox configuration file. The table-binding tests at the end need no
 * program: they bind a QTableView to a bare Table and check how row image indexes become
 * decoration icons, including when the picture set is made.
 */
#include "views/MainWindowViewFixture.h"

#include "elements/Table.h"
#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"
#include "views/Binders.h"
#include "views/MessageLogView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace quorvane {
namespace {

// Walks the menu bar one caption per level: each caption is matched against the current level's
// actions, and the matched action's submenu becomes the next level. It returns the action for the
// last caption, or nullptr as soon as a caption is missing. An empty path also gives nullptr. For
// example, {"Action", "Quit"} finds "Action" on the bar, then "Quit" in its menu.
QAction* findAction(QMenuBar* bar, const QStringList& path) {
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* action : actions) {
            if (action->iconText() == caption) {  // the text without its mnemonic mark
                found = action;
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        // An action with no submenu leaves an empty list, so any further caption in the path finds
        // nothing and the call returns nullptr.
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

using MainWindowViewTest = testing::MainWindowViewFixture;

TEST_F(MainWindowViewTest, MenuBarMirrorsTheMenuEntries) {
    QMenuBar* bar = m_view->menuBar();
    QAction* createRoom = findAction(bar, {"Action", "Create a room"});
    ASSERT_NE(createRoom, nullptr);
    // The create-room entry starts disabled; enabling it on the logic side must reach the QAction
    // that was already built, with no rebuild of the bar.
    EXPECT_FALSE(createRoom->isEnabled());
    m_program->mainWindow().createRoomMenu().setEnabled(true);
    EXPECT_TRUE(createRoom->isEnabled());
    // Submenus under the entry are mirrored as well, four caption levels deep.
    ASSERT_NE(findAction(bar, {"Action", "Create a room", "Duke Nukem 3D", "NetDuke32"}), nullptr);

    // The action pointer is taken once, before the toggling, so both checks see the same QAction
    // being updated in place.
    QAction* action = findAction(bar, {"Action"});
    m_program->mainWindow().setMenusEnabled(false);
    EXPECT_FALSE(action->isEnabled());
    m_program->mainWindow().setMenusEnabled(true);
    EXPECT_TRUE(action->isEnabled());

    QSignalSpy quit(&m_program->mainWindow(), &MainWindow::quitRequested);
    findAction(bar, {"Action", "Quit"})->trigger();
    EXPECT_EQ(quit.count(), 1);
}

// Every menu's entries have one mnemonic each, none taken twice.
void expectMnemonicsUnique(const QList<QAction*>& actions, const QString& where) {
    // Holds the lowercased mnemonic keys of this one menu level, so "A" and "a" clash. Each
    // submenu starts its own set through the recursive call.
    QString taken;
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            continue;
        }
        const QString text = action->text();
        const qsizetype mark = text.indexOf(u'&');
        // Every entry that is not a separator needs an '&' with a character after it. A failed
        // ASSERT in this void helper returns from this call only.
        ASSERT_TRUE(mark >= 0 && mark + 1 < text.size()) << text.toStdString();
        const QChar key = text[mark + 1].toLower();
        EXPECT_FALSE(taken.contains(key)) << where.toStdString() << ": " << text.toStdString();
        taken += key;
        if (action->menu() != nullptr) {
            // The submenu's caption, without its mark, names the menu in any clash report.
            expectMnemonicsUnique(action->menu()->actions(), action->iconText());
        }
    }
}

TEST_F(MainWindowViewTest, MenusReachFromTheKeyboardUnderTheirDesignedNames) {
    QMenuBar* bar = m_view->menuBar();
    expectMnemonicsUnique(bar->actions(), "menu bar");
    // The accessible children give the menu names as assistive tools read them, which is what the
    // designed list is compared against.
    QAccessibleInterface* accessibleBar = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(accessibleBar, nullptr);
    QStringList names;
    for (int i = 0; i < accessibleBar->childCount(); ++i) {
        names.append(accessibleBar->child(i)->text(QAccessible::Name));
    }
    // The designed menus, with our "View" (the rooms list's filters) before "Help".
    EXPECT_EQ(names, (QStringList{"Action", "Settings", "View", "Help"}));

    // Key events reach the menu bar only in the active window, so the test waits until the
    // application reports this view as active.
    m_view->show();
    ASSERT_TRUE(
        testing::waitUntil([this] { return QApplication::activeWindow() == m_view.get(); }));
    QSignalSpy quit(&m_program->mainWindow(), &MainWindow::quitRequested);
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::AltModifier);
    QMenu* action = findAction(bar, {"Action"})->menu();
    // The popup opens only after Alt+A is handled, so Q is sent once the menu is visible.
    ASSERT_TRUE(testing::waitUntil([action] { return action->isVisible(); }));
    QTest::keyClick(action, Qt::Key_Q);
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MainWindowViewTest, WindowFollowsItsLogic) {
    m_program->start();
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_EQ(m_view->windowTitle(), "Quorvane Alpha Version 3836");
    // The resize is asked for on the logic side; the widget and the logic's currentSize must both
    // report it.
    m_program->mainWindow().requestResize(QSize(900, 650));
    EXPECT_EQ(m_view->size(), QSize(900, 650));
    EXPECT_EQ(m_program->mainWindow().currentSize(), QSize(900, 650));

    // Closing the window runs the closing steps, which save the size and end the program.
    QSignalSpy quit(&m_program->mainWindow(), &MainWindow::quitRequested);
    m_view->close();
    EXPECT_EQ(quit.count(), 1);
    // The width is saved as text, so 900 is read back as "900".
    EXPECT_EQ(m_program->config().readText("Window Size", "Main width"), "900");
}

TEST_F(MainWindowViewTest, EveryWindowShowsTheProgramsIcon) {
    // Sampled at 256x256: the corner pixel (4,4) must be fully transparent and a pixel near the
    // top middle strongly green.
    const QImage icon = m_view->windowIcon().pixmap(256, 256).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(icon.pixelColor(4, 4).alpha(), 0);       // a transparent corner
    EXPECT_GT(icon.pixelColor(128, 48).green(), 150);  // the lime ring
    // A plain QWidget made afterwards takes Qt's application-wide default icon, so the icons
    // matching shows the program's icon was set for the whole application.
    QWidget settingsWindow;                            // a window made after the main window
    EXPECT_EQ(settingsWindow.windowIcon().pixmap(32, 32).toImage(),
              m_view->windowIcon().pixmap(32, 32).toImage());
}

TEST_F(MainWindowViewTest, FieldsAndButtonsAreBoundBothWays) {
    Lobby& lobby = m_program->lobby();
    QSignalSpy edited(&lobby.chatEntry(), &Field::edited);
    m_view->show();
    QTest::keyClicks(m_view->chatEntry(), "hello");
    EXPECT_EQ(lobby.chatEntry().text(), "hello");
    // Each typed key is one user edit, so five characters give five edited signals.
    EXPECT_EQ(edited.count(), 5);
    lobby.chatEntry().clear();
    EXPECT_EQ(m_view->chatEntry()->text(), "");
    EXPECT_EQ(edited.count(), 5);  // the logic's own changes are not user edits

    EXPECT_EQ(m_view->nicknameField()->text(), "Build-game player");
    EXPECT_FALSE(m_view->nicknameField()->isEnabled());
    // Enabling flows from the logic's button to the widget's button.
    lobby.connectButton().setEnabled(false);
    EXPECT_FALSE(m_view->connectButton()->isEnabled());
    EXPECT_EQ(m_view->sendButton()->text(), "Send");
}

TEST_F(MainWindowViewTest, TheLogShowsPeerTextAsTextNeverMarkup) {
    m_program->lobby().log().append(QStringLiteral("<b>bob</b>: <img src=x>"));
    // The widget may show the line only on a later event-loop pass, so the test polls until the
    // plain text ends with the raw tags.
    EXPECT_TRUE(testing::waitUntil([this] {
        return m_view->messageLog()->toPlainText().endsWith("<b>bob</b>: <img src=x>");
    }));
}

TEST_F(MainWindowViewTest, TheLogKeepsOneBlockPerLineFromItsLeadingEmptyLine) {
    QPlainTextEdit* widget = m_view->messageLog();
    MessageLog& log = m_program->lobby().log();
    // The program's log opens with one empty line, which the widget shows as an empty first block;
    // hence the expected text starts with a newline.
    ASSERT_EQ(log.lines(), QStringList{QString()});
    log.append("You are now connected to the Quorvane main server!");
    log.append("");
    log.append("bob: hi");
    // flush makes the appended lines reach the widget before the check, without waiting on the
    // event loop.
    log.flush();
    EXPECT_EQ(widget->toPlainText(),
              "\nYou are now connected to the Quorvane main server!\n\nbob: hi");

    // A log that starts empty has no leading line; a reset shows exactly the new lines.
    MessageLog fresh;
    MessageLogView other(fresh);
    fresh.append("first");
    fresh.append("second");
    fresh.flush();
    EXPECT_EQ(other.toPlainText(), "first\nsecond");
    // reset replaces every line: {"", "a"} shows "\na" with nothing left of the earlier lines, and
    // later appends continue from there.
    log.reset({"", "a"});
    EXPECT_EQ(widget->toPlainText(), "\na");
    log.append("b");
    log.flush();
    EXPECT_EQ(widget->toPlainText(), "\na\nb");
}

// Row images are indexes into the given icon set. A row with no index has no decoration, index 0
// shows the padlock, and 7, past the one-icon set, shows nothing rather than failing.
TEST(TableBindingTest, ImageIndexesBecomePicturesFromTheSet) {
    Table table({"Private", "Room Name"});
    table.setImageColumn(0);
    table.setColumnHidden(1, false);
    QTableView view;
    QPixmap padlock(16, 16);
    padlock.fill(Qt::yellow);
    bindTable(&view, table, {QIcon(padlock)});
    table.addRow({"", "open room"});
    table.addRow({"", "locked room"}, 0);
    table.addRow({"", "bad index"}, 7);
    const QAbstractItemModel* model = view.model();
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model->data(model->index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), "locked room");
    // Hiding a column on the Table after binding reaches the bound view.
    table.setColumnHidden(1, true);
    EXPECT_TRUE(view.isColumnHidden(1));
}

TEST(TableBindingTest, ThePictureSetIsMadeOnlyWhenARowFirstShowsAPicture) {
    Table table({"Location"});
    table.setImageColumn(0);
    QTableView view;
    int made = 0;
    // TableImages takes a factory rather than ready icons; the counter records each time it runs.
    bindTable(&view, table, TableImages([&made] {
        ++made;
        QPixmap flag(16, 16);
        flag.fill(Qt::red);
        return QVector<QIcon>{QIcon(flag)};
    }));
    table.addRow({"no flag yet"});
    const QAbstractItemModel* model = view.model();
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isValid());
    // A row with no image index needs no picture, so the factory has not run yet.
    EXPECT_EQ(made, 0);
    table.addRow({"Sweden"}, 0);
    table.addRow({"Japan"}, 0);
    EXPECT_TRUE(model->data(model->index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model->data(model->index(2, 0), Qt::DecorationRole).isValid());
    // Two rows with an index share a single run of the factory.
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace quorvane
