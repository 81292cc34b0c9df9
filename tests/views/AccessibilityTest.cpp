// Every control of every window has an accessible name, so screen readers and assistive tools
// can read and operate the program.
#include "fakes/ScriptedDialogs.h"
#include "shell/Program.h"
#include "support/TestSupport.h"
#include "views/MainWindowView.h"
#include "views/ProgramView.h"
#include "views/QtDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace quorvane {
namespace {

// What the user reads or operates: buttons, tick boxes, fields, lists, logs, bars, choices.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QProgressBar*>(widget) != nullptr;
}

// A control's own parts (a list's headers and scroll bars, a choice list's field and popup
// list) are named through the control.
bool isPartOfAnotherControl(const QWidget* widget) {
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr ||
            qobject_cast<const QComboBox*>(up) != nullptr ||
            qobject_cast<const QMenuBar*>(up) != nullptr) {
            return true;
        }
    }
    return false;
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

class AccessibilityTest : public testing::SandboxTest {};

TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasAName) {
    QtDialogs dialogs;
    Program program(ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, dialogs);
    ProgramView view(program, dialogs);
    view.makeAllWindows();  // the windows not shown yet are made only when first needed

    QStringList windows;
    QStringList unnamed;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(window) != nullptr || window->windowTitle().isEmpty()) {
            continue;
        }
        windows.append(window->windowTitle());
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (isControl(widget) && !isPartOfAnotherControl(widget) &&
                accessibleName(widget).trimmed().isEmpty()) {
                unnamed.append(window->windowTitle() + QStringLiteral(": ") +
                               QString::fromLatin1(widget->metaObject()->className()) +
                               QStringLiteral(" ") + widget->objectName());
            }
        }
    }
    // The eight windows, so a window left out of the walk cannot pass unseen.
    EXPECT_EQ(windows.size(), 8) << windows.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral("\n")).toStdString();
}

TEST_F(AccessibilityTest, LabelsAndCaptionsNameTheLobbysControls) {
    testing::ScriptedDialogs dialogs;
    Program program(ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, dialogs);
    MainWindowView view(program.mainWindow(), program.lobby());
    const QList<QPair<QWidget*, QString>> cases = {
        {view.nicknameField(), "Nickname:"}, {view.findChild<QProgressBar*>(), "File Transfers:"},
        {view.roomsList(), "Rooms List"},    {view.usersList(), "Users Online"},
        {view.messageLog(), "Messages"},     {view.chatEntry(), "Chat"},
    };
    for (const auto& [widget, name] : cases) {
        ASSERT_NE(widget, nullptr) << name.toStdString();
        EXPECT_EQ(accessibleName(widget), name);
    }
    // The count's label names the box beside it.
    const auto* label = view.findChild<QLabel*>(QStringLiteral("clientsConnectedLabel"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->buddy(), nullptr);
    EXPECT_EQ(accessibleName(label->buddy()), "Clients Connected:");
}

}  // namespace
}  // namespace quorvane
