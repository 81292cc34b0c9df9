// The Qt dialogs belong to the window they were opened from: the Locate dialogs to Source
// Ports (which they block, and which gets the focus back), a lobby box to the main window.
#include "views/QtDialogs.h"

#include "shell/Program.h"
#include "support/TestSupport.h"
#include "views/MainWindowView.h"
#include "views/SourcePortsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace quorvane {
namespace {

constexpr int kHDuke = 1;

class QtDialogsTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        m_program = std::make_unique<Program>(
            ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, m_dialogs);
        m_main = std::make_unique<MainWindowView>(m_program->mainWindow(), m_program->lobby());
        m_sourcePorts =
            std::make_unique<SourcePortsView>(m_program->sourcePortsWindow(), m_main.get());
        m_dialogs.setParentWindow(m_main.get());
        m_main->show();
        ASSERT_TRUE(activates(m_main.get()));
    }

    void TearDown() override {
        // Whatever a test left open goes before the windows it belongs to.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(window) != nullptr) {
                delete window;
            }
        }
    }

    // Waits until window is the active one; QTest's wait counts a window active while a window
    // it owns has the focus.
    static bool activates(QWidget* window) {
        return testing::waitUntil([window] { return QApplication::activeWindow() == window; });
    }

    // Clicks a button as the window system delivers it, so a blocked window does not see it.
    static void systemClick(QWidget* button) {
        QWidget* window = button->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window, button->rect().center()));
    }

    template <typename Dialog>
    static QList<Dialog*> openDialogs() {
        QList<Dialog*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(window); dialog && dialog->isVisible()) {
                found.append(dialog);
            }
        }
        return found;
    }

    QtDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<MainWindowView> m_main;
    std::unique_ptr<SourcePortsView> m_sourcePorts;
};

TEST_F(QtDialogsTest, LocateDialogBelongsToSourcePortsBlocksItAndHandsTheFocusBack) {
    SourcePortsWindow& logic = m_program->sourcePortsWindow();
    logic.show();
    ASSERT_TRUE(activates(m_sourcePorts.get()));
    QTest::mouseClick(m_sourcePorts->portTickBox(kHDuke), Qt::LeftButton);
    ASSERT_TRUE(m_sourcePorts->portLocateButton(kHDuke)->isEnabled());

    systemClick(m_sourcePorts->portLocateButton(kHDuke));
    ASSERT_EQ(openDialogs<QFileDialog>().size(), 1);
    QFileDialog* locate = openDialogs<QFileDialog>().first();
    EXPECT_EQ(locate->parentWidget(), m_sourcePorts.get());
    EXPECT_EQ(locate->windowModality(), Qt::WindowModal);

    // Source Ports is blocked while its dialog is open.
    systemClick(m_sourcePorts->portLocateButton(kHDuke));
    EXPECT_EQ(openDialogs<QFileDialog>().size(), 1);

    // Cancelled: the field is kept and the focus goes back to Source Ports.
    locate->reject();
    EXPECT_TRUE(
        testing::waitUntil([this] { return QApplication::activeWindow() == m_sourcePorts.get(); }));
    EXPECT_EQ(m_sourcePorts->portPathField(kHDuke)->text(), "");
    logic.close();
}

TEST_F(QtDialogsTest, ADialogBelongsToTheActiveWindowNeverToAnotherDialog) {
    m_dialogs.showMessage("About Quorvane", "text", Dialogs::Icon::None, {});
    ASSERT_EQ(openDialogs<QMessageBox>().size(), 1);
    QMessageBox* about = openDialogs<QMessageBox>().first();
    EXPECT_EQ(about->parentWidget(), m_main.get());
    ASSERT_TRUE(activates(about));

    // A second box while the first is in front belongs to the first one's window: a box is
    // deleted when it closes, and would take the second along.
    bool answered = false;
    m_dialogs.askYesNo("Quorvane Alpha Version 3836",
                       "Client Update - Would you like to auto update?",
                       [&answered](bool) { answered = true; });
    QMessageBox* question = nullptr;
    for (QMessageBox* box : openDialogs<QMessageBox>()) {
        if (box != about) {
            question = box;
        }
    }
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->parentWidget(), m_main.get());
    about->accept();
    ASSERT_TRUE(testing::waitUntil([&] { return openDialogs<QMessageBox>().size() == 1; }));
    question->button(QMessageBox::No)->click();
    EXPECT_TRUE(answered);

    // With Source Ports active, a box belongs to it.
    m_program->sourcePortsWindow().show();
    ASSERT_TRUE(activates(m_sourcePorts.get()));
    EXPECT_EQ(m_dialogs.ownerWindow(), m_sourcePorts.get());
    m_program->sourcePortsWindow().close();
}

TEST_F(QtDialogsTest, PasswordBoxIsWideEnoughForItsCaption) {
    m_dialogs.askText("Room is Passworded", "Please Enter the Password?", Dialogs::Echo::Normal,
                      QString(), {});
    ASSERT_EQ(openDialogs<QInputDialog>().size(), 1);
    QInputDialog* box = openDialogs<QInputDialog>().first();
    QFont titleFont = box->font();
    titleFont.setBold(true);
    // The caption plus the title bar's icon and buttons.
    EXPECT_GE(box->width(), QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 120);
    box->reject();
}

}  // namespace
}  // namespace quorvane
