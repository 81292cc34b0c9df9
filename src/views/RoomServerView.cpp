/*
 * Builds the room server window from its RoomServerWindow logic. The members table sits in the top
 * pane of a vertical splitter. Below it, the log and chat entry sit beside the settings table, the
 * demo tick box and three buttons. Widgets are bound to their logic elements through the binder
 * helpers. The send, advertise and launch buttons, and Enter in the chat entry, call the logic's
 * press methods. The window has no Qt parent; owner serves only to centre it once.
 */
#include "views/RoomServerView.h"

#include "room/RoomServerWindow.h"
#include "views/Binders.h"
#include "views/CutTextTipDelegate.h"
#include "views/KeyFilters.h"
#include "views/MemberIcons.h"
#include "views/MessageLogView.h"
#include "views/RowList.h"
#include "views/WindowBinding.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// "Location" fills what the other columns leave, but never less than this.
constexpr int kLocationMinimumWidth = 120;

// Sections may shrink to one pixel and the last one does not stretch on its own. Column sizes are
// left to the widths the callers set.
QTableView* makeList(QWidget* parent) {
    QTableView* view = makeRowList(parent);
    view->horizontalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setStretchLastSection(false);
    return view;
}

QPushButton* makeButton(Button& button, QWidget* parent) {
    auto* widget = new QPushButton(parent);
    // Caption, state and accessible name all come from the Button element; the connection's
    // context is the widget, so it ends when the widget is deleted.
    bindButton(widget, button);
    widget->setAccessibleName(button.caption());
    // The advertise button's caption is its state; its name follows it.
    QObject::connect(&button, &Button::changed, widget,
                     [widget, &button] { widget->setAccessibleName(button.caption()); });
    return widget;
}

void setMemberColumnWidths(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    // A width of zero or less in membercol::kWidths leaves that column at the header's default
    // size.
    for (int column = 0; column < membercol::kCount; ++column) {
        const int width = membercol::kWidths[column];
        if (width > 0) {
            header->resizeSection(column, width);
        }
    }
    // The user cannot resize the Team and Ping columns.
    header->setSectionResizeMode(membercol::kTeam, QHeaderView::Fixed);
    header->setSectionResizeMode(membercol::kPing, QHeaderView::Fixed);
    // A country cut short shows whole in its tip.
    fillWithLastColumn(view, kLocationMinimumWidth);
}

}  // namespace

// With no Qt parent the view is its own top-level window, and owner is used only for the first
// placement.
RoomServerView::RoomServerView(RoomServerWindow& logic, QWidget* owner) : QWidget(nullptr) {
    auto* layout = new QVBoxLayout(this);

    auto* membersLabel = new QLabel(QStringLiteral("Members:"), this);
    m_members = makeList(this);
    bindTable(m_members, logic.members(), TableImages([] { return MemberIcons().icons(); }));
    m_members->setItemDelegate(new CutTextTipDelegate(m_members));
    setMemberColumnWidths(m_members);
    m_members->setAccessibleName(QStringLiteral("Members"));
    membersLabel->setBuddy(m_members);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);

    auto* chatSide = new QWidget(lower);
    auto* chatLayout = new QGridLayout(chatSide);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    auto* logLabel = new QLabel(QStringLiteral("Room log:"), chatSide);
    m_log = new MessageLogView(logic.log(), chatSide);
    // Read-only, so the chat entry is the only place to type.
    m_log->setReadOnly(true);
    m_log->setAccessibleName(QStringLiteral("Room log"));
    logLabel->setBuddy(m_log);
    auto* chatLabel = new QLabel(QStringLiteral("Chat:"), chatSide);
    m_chatEntry = new QLineEdit(chatSide);
    m_chatEntry->setAccessibleName(QStringLiteral("Chat"));
    chatLabel->setBuddy(m_chatEntry);
    bindField(m_chatEntry, logic.chatEntry());
    // Enter in the entry and the Send button both call pressSend, so the two paths behave alike.
    sendOnEnter(m_chatEntry, [&logic] { logic.pressSend(); });
    m_send = makeButton(logic.sendButton(), chatSide);
    connect(m_send, &QPushButton::clicked, this, [&logic] { logic.pressSend(); });
    // The log label and the log span all three columns of rows 0 and 1, and row 2 holds the label,
    // the entry and the button. Row 1 and column 1 take all spare room, so the log grows in height
    // and the entry in width.
    chatLayout->addWidget(logLabel, 0, 0, 1, 3);
    chatLayout->addWidget(m_log, 1, 0, 1, 3);
    chatLayout->addWidget(chatLabel, 2, 0);
    chatLayout->addWidget(m_chatEntry, 2, 1);
    chatLayout->addWidget(m_send, 2, 2);
    chatLayout->setRowStretch(1, 1);
    chatLayout->setColumnStretch(1, 1);

    auto* roomSide = new QWidget(lower);
    auto* roomLayout = new QVBoxLayout(roomSide);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    auto* settingsLabel = new QLabel(QStringLiteral("Room settings:"), roomSide);
    m_settings = makeList(roomSide);
    m_settings->setAccessibleName(QStringLiteral("Room settings"));
    settingsLabel->setBuddy(m_settings);
    bindTable(m_settings, logic.settingsList());
    m_settings->setItemDelegate(new CutTextTipDelegate(m_settings));
    m_settings->horizontalHeader()->resizeSection(0, RoomServerWindow::kSettingsCaptionWidth);
    m_settings->horizontalHeader()->resizeSection(1, RoomServerWindow::kSettingsValueWidth);
    m_settings->setMinimumWidth(RoomServerWindow::kSettingsCaptionWidth +
                                RoomServerWindow::kSettingsValueWidth + 24);
    // The settings are for reading: a click selects nothing.
    connect(m_settings, &QTableView::clicked, m_settings, &QTableView::clearSelection);
    m_recordDemo = new QCheckBox(roomSide);
    bindTickBox(m_recordDemo, logic.recordDemo());
    m_recordDemo->setAccessibleName(logic.recordDemo().caption());
    m_advertise = makeButton(logic.advertiseButton(), roomSide);
    connect(m_advertise, &QPushButton::clicked, this, [&logic] { logic.pressAdvertise(); });
    m_changeSettings = makeButton(logic.changeSettingsButton(), roomSide);
    m_launch = makeButton(logic.launchButton(), roomSide);
    connect(m_launch, &QPushButton::clicked, this, [&logic] { logic.pressLaunch(); });
    roomLayout->addWidget(settingsLabel);
    roomLayout->addWidget(m_settings, 1);
    roomLayout->addWidget(m_recordDemo);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_advertise);
    buttons->addWidget(m_changeSettings);
    buttons->addWidget(m_launch);
    roomLayout->addLayout(buttons);

    // The chat side takes all spare width; the room side keeps its natural width.
    lowerLayout->addWidget(chatSide, 1);
    lowerLayout->addWidget(roomSide);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(membersLabel);
    topLayout->addWidget(m_members);
    split->addWidget(top);
    split->addWidget(lower);
    // Spare height is shared 1 to 2 between the members pane and the lower pane.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);

    setMinimumSize(logic.minimumSize());
    WindowBinding::bind(this, logic);
    // Queued: the saved size is applied by the opening steps that follow the show request.
    connect(
        &logic, &WindowLogic::showRequested, this,
        [this, owner] {
            // m_placed limits the centring to the first show; later shows leave the position as it
            // is. Because the call is queued, rect() already has the applied size. For a 600 by
            // 400 window, rect().center() is (299,199), so an owner frame centred at (800,450)
            // moves the window to (501,251).
            if (!m_placed && owner != nullptr) {
                m_placed = true;
                move(owner->frameGeometry().center() - rect().center());
            }
            // The host mostly types here; the members list would otherwise take the focus.
            m_chatEntry->setFocus();
        },
        Qt::QueuedConnection);
}

}  // namespace quorvane
