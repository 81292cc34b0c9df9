/*
 * Builds the create-room window's widgets over a CreateRoomWindow and binds each to its element,
 * so the element drives what shows and user edits flow back to it. A grid form holds one labelled
 * row per setting, and each label also names its field for screen readers. Under the form come a
 * two-column grid of option boxes, a stretch and the Create room button. Labels of the fraglimit
 * slider and of the game lists hide along with their elements. The size is fixed only after every
 * widget is in place.
 */
#include "views/CreateRoomView.h"

#include "room/CreateRoomWindow.h"
#include "room/RoomNameAlphabet.h"
#include "views/Binders.h"
#include "views/KeyFilters.h"
#include "views/SettingsWindowFlags.h"
#include "views/WindowBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The name a screen reader gives a control: its label's text without the colon.
QString nameFromLabel(const QString& label) {
    QString name = label;
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

// Besides showing text, the label becomes the field's buddy and lends its text, colon dropped, as
// the field's accessible name: "Room name:" names the field "Room name".
QLabel* labelFor(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    field->setAccessibleName(nameFromLabel(text));
    return label;
}

// A label hides and shows with the element its field is bound to.
template <typename Element>
void followShown(QLabel* label, Element& element) {
    auto sync = [label, &element] {
        // Sets visibility only when label and element disagree, so a changed signal that leaves
        // the shown state alone does nothing.
        if (label->isHidden() == element.isShown()) {
            label->setVisible(element.isShown());
        }
    };
    // Runs once so the label starts in step, then on every changed signal; with the label as
    // context the connection ends with the label.
    sync();
    QObject::connect(&element, &Element::changed, label, sync);
}

QCheckBox* makeTickBox(TickBox& box, QWidget* parent) {
    auto* widget = new QCheckBox(parent);
    bindTickBox(widget, box);
    widget->setAccessibleName(nameFromLabel(box.caption()));
    return widget;
}

}  // namespace

QComboBox* CreateRoomView::addList(ChoiceList& list) {
    auto* widget = new QComboBox(this);
    // The width comes from 24 characters plus an icon rather than from the entries, so long
    // entries do not widen the form.
    widget->setMinimumContentsLength(24);
    widget->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bindChoiceList(widget, list);
    refuseTyping(widget);
    // Kept in creation order, the order lists() returns.
    m_lists.append(widget);
    return widget;
}

CreateRoomView::CreateRoomView(CreateRoomWindow& logic, QWidget* owner)
    : QWidget(nullptr, kSettingsWindowFlags | Qt::WindowStaysOnTopHint) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout();
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
    // Appends a row under the last one: with no extra the field spans columns 1 and 2, otherwise
    // the extra takes column 2, as the spectate box does beside the player count.
    auto addRow = [form](QWidget* label, QWidget* field, QWidget* extra = nullptr) {
        const int row = form->rowCount();
        form->addWidget(label, row, 0);
        form->addWidget(field, row, 1, 1, extra != nullptr ? 1 : 2);
        if (extra != nullptr) {
            form->addWidget(extra, row, 2);
        }
    };

    m_roomName = new QLineEdit(this);
    restrictToRoomNameAlphabet(m_roomName, CreateRoomWindow::kRoomNameMaxLength);
    m_roomName->setToolTip(QString::fromLatin1(kRoomNameAlphabetHint));
    bindField(m_roomName, logic.roomName());
    addRow(labelFor(QStringLiteral("Room name:"), m_roomName, this), m_roomName);

    QComboBox* maxPlayers = addList(logic.maxPlayers());
    addRow(labelFor(QStringLiteral("Max. number of players:"), maxPlayers, this), maxPlayers,
           makeTickBox(logic.spectateBox(), this));

    QComboBox* team = addList(logic.team());
    addRow(labelFor(QStringLiteral("Select your team:"), team, this), team);

    m_passwordBox = makeTickBox(logic.passwordBox(), this);
    m_password = new QLineEdit(this);
    m_password->setAccessibleName(QStringLiteral("Password"));
    restrictToRoomNameAlphabet(m_password, CreateRoomWindow::kPasswordMaxLength);
    m_password->setToolTip(QString::fromLatin1(kRoomNameAlphabetHint));
    bindField(m_password, logic.password());
    // The password's tick box stands in the label column in place of a caption.
    addRow(m_passwordBox, m_password);

    m_fraglimitSlider = new QSlider(Qt::Horizontal, this);
    bindSlider(m_fraglimitSlider, logic.fraglimitSlider());
    m_fraglimit = new QLineEdit(this);
    m_fraglimit->setMaximumWidth(48);
    m_fraglimit->setAccessibleName(QStringLiteral("Fraglimit value"));
    bindField(m_fraglimit, logic.fraglimit());
    // The caption names the slider, not the value field beside it, and hides whenever the slider
    // element does.
    QLabel* fraglimitLabel = labelFor(QStringLiteral("Fraglimit:"), m_fraglimitSlider, this);
    followShown(fraglimitLabel, logic.fraglimitSlider());
    addRow(fraglimitLabel, m_fraglimitSlider, m_fraglimit);

    auto* sourcePort = new QLineEdit(this);
    bindField(sourcePort, logic.sourcePort());
    addRow(labelFor(QStringLiteral("Source Port:"), sourcePort, this), sourcePort);
    auto* tcMod = new QLineEdit(this);
    bindField(tcMod, logic.tcMod());
    addRow(labelFor(QStringLiteral("TC/MOD:"), tcMod, this), tcMod);

    // The two map rows: a box that says which list the map comes from, then the list.
    auto addMapRow = [&](TickBox& box, const QString& caption, const QString& boxName,
                         ChoiceList& list) {
        auto* cell = new QWidget(this);
        auto* cellLayout = new QHBoxLayout(cell);
        // Zero margins keep the box and caption in line with the plain labels above; the caption
        // takes the cell's spare width.
        cellLayout->setContentsMargins(0, 0, 0, 0);
        QCheckBox* boxWidget = makeTickBox(box, cell);
        // Replaces the caption-based name that makeTickBox gave the box.
        boxWidget->setAccessibleName(boxName);
        QComboBox* listWidget = addList(list);
        cellLayout->addWidget(boxWidget);
        cellLayout->addWidget(labelFor(caption, listWidget, cell), 1);
        addRow(cell, listWidget);
    };
    addMapRow(logic.builtInMapBox(), QStringLiteral("Original Map:"),
              QStringLiteral("Map from the original maps"), logic.builtInMap());
    addMapRow(logic.userMapBox(), QStringLiteral("User Map:"),
              QStringLiteral("Map from the user maps"), logic.userMap());

    const std::pair<QString, ChoiceList*> gameLists[] = {
        {QStringLiteral("Game Type:"), &logic.gameType()},
        {QStringLiteral("Skill (monsters):"), &logic.skill()},
        {QStringLiteral("Spawn:"), &logic.spawn()}};
    for (const auto& [caption, list] : gameLists) {
        QComboBox* widget = addList(*list);
        QLabel* label = labelFor(caption, widget, this);
        followShown(label, *list);
        addRow(label, widget);
    }

    // Option boxes: hDuke's first six on the right; its all-weapons pair and NetDuke32's three
    // (never shown together with hDuke's) on the left.
    auto* options = new QGridLayout();
    options->setColumnStretch(0, 1);
    options->setColumnStretch(1, 1);
    layout->addLayout(options);
    // left counts the left column's rows: hDuke options kAllWeaponsOption up to kHDukeOptionCount
    // - 1, then every NetDuke32 option under them. The right column holds hDuke options 0 to
    // kAllWeaponsOption - 1, one per row from row 0.
    int left = 0;
    for (int i = CreateRoomWindow::kAllWeaponsOption; i < CreateRoomWindow::kHDukeOptionCount;
         ++i) {
        options->addWidget(makeTickBox(logic.hDukeOption(i), this), left++, 0);
    }
    for (int i = 0; i < CreateRoomWindow::kNetDuke32OptionCount; ++i) {
        options->addWidget(makeTickBox(logic.netDuke32Option(i), this), left++, 0);
    }
    for (int i = 0; i < CreateRoomWindow::kAllWeaponsOption; ++i) {
        options->addWidget(makeTickBox(logic.hDukeOption(i), this), i, 1);
    }
    // Takes the spare height so the button row stays at the bottom.
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_createRoom = new QPushButton(this);
    bindButton(m_createRoom, logic.createRoomButton());
    m_createRoom->setAccessibleName(logic.createRoomButton().caption());
    // bindButton mirrors the element; the press itself reaches the logic through pressCreateRoom.
    connect(m_createRoom, &QPushButton::clicked, &logic, &CreateRoomWindow::pressCreateRoom);
    buttons->addWidget(m_createRoom);
    layout->addLayout(buttons);

    WindowBinding::bind(this, logic);
    // Sized for the hDuke shape, the fullest of the three.
    setFixedSize(sizeHint().expandedTo(logic.designedSize()));
    keepAbove(this, owner);
}

}  // namespace quorvane
