/*
 * Drives a CreateRoomView built over the fixture's create-room window and checks that typing,
 * lists, labels and the room kind's shape all reach that window's state. Each test acts on the
 * view's widgets with QTest or direct setters, then reads either the widget or the window, whose
 * texts and choices must agree. open() sets the room kind before a test looks at which widgets are
 * hidden. closeByCloseBox() closes one kind before the next is opened.
 */
#include "views/CreateRoomView.h"

#include "room/CreateRoomFixture.h"
#include "room/RoomNameAlphabet.h"
#include "views/LabelBuddies.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace quorvane {
namespace {

class CreateRoomViewTest : public testing::CreateRoomFixture {
  protected:
    void SetUp() override {
        CreateRoomFixture::SetUp();
        // Made after the fixture's SetUp, so window() already exists for the view to bind to.
        m_view = std::make_unique<CreateRoomView>(window());
    }

    std::unique_ptr<CreateRoomView> m_view;
};

TEST_F(CreateRoomViewTest, RoomNameAndPasswordTakeOnlyTypedCharactersOfTheirAlphabet) {
    window().passwordBox().userToggle(true);
    for (QLineEdit* field : {m_view->roomNameField(), m_view->passwordField()}) {
        // Compared with the expected text, ~ , ! ? and # are dropped, while the space, brackets, /
        // . : @ _ - and backslash are kept.
        QTest::keyClicks(field, QStringLiteral("Duke~s, room! ?#(1)[a]{b}/.:@_-\\"));
        // Non-ASCII letters, sent as key events with no key code, are dropped as well.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("\u00e9"),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("\u0100"),
                            Qt::NoModifier);
        // Pasting by Ctrl+V, Shift+Insert and middle click all leave "pasted" out of the field.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(field, Qt::MiddleButton);
        EXPECT_EQ(field->text(), "Dukes room (1)[a]{b}/.:@_-\\");
        // Editing keys still work: Backspace removes the trailing backslash.
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), "Dukes room (1)[a]{b}/.:@_-");
        EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_FALSE(field->acceptDrops());
        // The field says which characters it drops.
        EXPECT_EQ(field->toolTip(), QString::fromLatin1(kRoomNameAlphabetHint));
    }
    // The window's own texts match what both fields show.
    EXPECT_EQ(window().roomName().text(), "Dukes room (1)[a]{b}/.:@_-");
    EXPECT_EQ(window().password().text(), "Dukes room (1)[a]{b}/.:@_-");
    EXPECT_EQ(m_view->roomNameField()->maxLength(), 255);
    EXPECT_EQ(m_view->passwordField()->maxLength(), 38);
}

TEST_F(CreateRoomViewTest, EpisodeHeadingsAreShownButCannotBeChosen) {
    open(RoomKind::hDuke);
    QComboBox* maps = nullptr;
    for (QComboBox* list : m_view->lists()) {
        // The map list is the one whose second entry is the first episode's heading.
        if (list->count() > 1 && list->itemText(1).startsWith(QStringLiteral("--- Episode 1"))) {
            maps = list;
        }
    }
    ASSERT_NE(maps, nullptr);
    const auto* model = maps->model();
    EXPECT_FALSE(model->flags(model->index(1, 0)).testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(model->flags(model->index(2, 0)).testFlag(Qt::ItemIsEnabled));
    // From "None" the next entry down is the episode's first map.
    maps->setCurrentIndex(0);
    // Down from index 0 skips the disabled heading at 1 and lands on 2, the same index the
    // window's built-in map choice reports.
    QTest::keyClick(maps, Qt::Key_Down);
    EXPECT_EQ(maps->currentIndex(), 2);
    EXPECT_EQ(window().builtInMap().chosen(), 2);
}

TEST_F(CreateRoomViewTest, ListsRefuseTyping) {
    open(RoomKind::hDuke);
    window().gameType().userChoose(3);  // fills the team list
    for (QComboBox* list : m_view->lists()) {
        // A disabled list takes no keys, so it is skipped.
        if (!list->isEnabled()) {
            continue;
        }
        const int before = list->currentIndex();
        // Letters, a digit and a space, which a list would otherwise use to jump to a matching
        // entry.
        for (const char* typed : {"E", "2", "T", "N", " "}) {
            QTest::keyClicks(list, QString::fromLatin1(typed));
        }
        EXPECT_EQ(list->currentIndex(), before) << list->accessibleName().toStdString();
    }
    EXPECT_EQ(window().builtInMap().text(), "None");
    EXPECT_EQ(window().maxPlayers().text(), "8");
    // Choosing from a list with the caret keys still works, and Tab still leaves it.
    QComboBox* maxPlayers = m_view->lists().at(0);
    // Max players starts at 8, and Up moves it to 7.
    QTest::keyClick(maxPlayers, Qt::Key_Up);
    EXPECT_EQ(window().maxPlayers().text(), "7");
    m_view->show();
    m_view->activateWindow();
    maxPlayers->setFocus();
    // Focus needs a shown, active window, and activation arrives through the event loop, so
    // hasFocus is polled.
    ASSERT_TRUE(testing::waitUntil([&] { return maxPlayers->hasFocus(); }));
    QTest::keyClick(maxPlayers, Qt::Key_Tab);
    EXPECT_FALSE(maxPlayers->hasFocus());
}

TEST_F(CreateRoomViewTest, EveryControlIsNamedAndEveryLabelPointsAtItsField) {
    for (QWidget* control : m_view->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QLineEdit*>(control) != nullptr ||
                               qobject_cast<QCheckBox*>(control) != nullptr ||
                               qobject_cast<QSlider*>(control) != nullptr ||
                               qobject_cast<QPushButton*>(control) != nullptr ||
                               (qobject_cast<QComboBox*>(control) != nullptr);
        // Widgets owned by a combo box, such as its own field, are named through the combo box and
        // are skipped.
        if (isControl && qobject_cast<QComboBox*>(control->parentWidget()) == nullptr) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
    }
    testing::expectLabelsNameTheirFields(*m_view);
}

TEST_F(CreateRoomViewTest, TheWidgetsFollowTheShape) {
    open(RoomKind::NBlood);
    EXPECT_EQ(m_view->windowTitle(), "Create a NBlood room.");
    // For NBlood the fraglimit slider and field are hidden, and of the labels only the four
    // Duke-only captions are.
    EXPECT_TRUE(m_view->fraglimitSlider()->isHidden());
    EXPECT_TRUE(m_view->fraglimitField()->isHidden());
    for (QLabel* label : m_view->findChildren<QLabel*>()) {
        const bool dukeOnly =
            QStringList{"Fraglimit:", "Game Type:", "Skill (monsters):", "Spawn:"}.contains(
                label->text());
        EXPECT_EQ(label->isHidden(), dukeOnly) << label->text().toStdString();
    }
    // Closed before the window is opened again with another kind.
    closeByCloseBox();

    open(RoomKind::hDuke);
    EXPECT_FALSE(m_view->fraglimitSlider()->isHidden());
    // "None" shows in the user-map list without being one of its entries.
    QComboBox* userMap = m_view->lists().at(3);
    EXPECT_EQ(userMap->count(), 0);
    EXPECT_EQ(userMap->placeholderText(), "None");
    // Moving the slider writes its value into the field beside it.
    m_view->fraglimitSlider()->setValue(64);
    EXPECT_EQ(m_view->fraglimitField()->text(), "64");
    // Create Room hides the window and stores the fraglimit in the program's room choices.
    QTest::mouseClick(m_view->createRoomButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isShown());
    EXPECT_EQ(m_program->roomChoices().fraglimit, "64");
}

}  // namespace
}  // namespace quorvane
