/*
 * Builds the room window from its RoomWindow logic. The members table is on top, then the room log
 * beside a side column holding the settings, the spectator and demo tick boxes, the team choice
 * and the ready button, with the chat row at the bottom. Widgets are bound to logic elements
 * through the binder helpers, and the ready and send controls call the logic's press methods. Each
 * show request re-centres the window on its owner.
 */
#include "views/RoomView.h"

#include "room/RoomWindow.h"
#include "roomdata/MemberTable.h"
#include "views/Binders.h"
#include "views/CutTextTipDelegate.h"
#include "views/KeyFilters.h"
#include "views/MemberIcons.h"
#include "views/MessageLogView.h"
#include "views/RowList.h"
#include "views/WindowBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// "Location" fills what the other columns leave, but never less than this.
constexpr int kLocationMinimumWidth = 120;
// Widths of the two settings columns. The table's minimum width adds 24 to their sum: 120 + 173 +
// 24 = 317.
constexpr int kSettingsCaptionWidth = 120;
constexpr int kSettingsValueWidth = 173;

// Delete has nothing to delete in a list that refuses typing: it beeps and goes no further.
class DeleteBeepFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            QApplication::beep();
            // Returning true consumes the key, so the combo box never sees Delete.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

RoomView::RoomView(RoomWindow& logic, QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    m_members = makeRowList(this);
    m_members->setAccessibleName(QStringLiteral("Members"));
    bindTable(m_members, logic.members(), TableImages([] { return MemberIcons().icons(); }));
    // Each column with a width above zero in membercol::kWidths gets that width. Ready is then set
    // to 44 whatever the table says.
    for (int column = 0; column < membercol::kCount; ++column) {
        if (membercol::kWidths[column] > 0) {
            m_members->setColumnWidth(column, membercol::kWidths[column]);
        }
    }
    m_members->setColumnWidth(membercol::kReady, 44);
    m_members->setItemDelegate(new CutTextTipDelegate(m_members));
    // A country cut short shows whole in its tip.
    fillWithLastColumn(m_members, kLocationMinimumWidth);
    // Spare height is shared between the members table and the middle row at 2 to 3. Within the
    // middle row, width is shared between the log and the side column at 3 to 2.
    layout->addWidget(m_members, 2);

    auto* middle = new QHBoxLayout;
    m_roomLog = new MessageLogView(logic.roomLog(), this);
    m_roomLog->setReadOnly(true);
    m_roomLog->setAccessibleName(QStringLiteral("Room log"));
    middle->addWidget(m_roomLog, 3);

    auto* side = new QVBoxLayout;
    m_settings = makeRowList(this);
    m_settings->setAccessibleName(QStringLiteral("Room settings"));
    bindTable(m_settings, logic.settings());
    m_settings->setItemDelegate(new CutTextTipDelegate(m_settings));
    m_settings->setColumnWidth(0, kSettingsCaptionWidth);
    m_settings->setColumnWidth(1, kSettingsValueWidth);
    m_settings->setMinimumWidth(kSettingsCaptionWidth + kSettingsValueWidth + 24);
    side->addWidget(m_settings, 1);

    m_spectator = new QCheckBox(this);
    bindTickBox(m_spectator, logic.spectatorBox());
    side->addWidget(m_spectator);
    m_recordDemo = new QCheckBox(this);
    bindTickBox(m_recordDemo, logic.recordDemoBox());
    side->addWidget(m_recordDemo);

    auto* teamRow = new QHBoxLayout;
    m_teamLabel = new QLabel(QStringLiteral("Select team:"), this);
    m_team = new QComboBox(this);
    // No context menu, and refuseTyping plus the Delete filter, which the combo box owns, keep
    // keys from editing it.
    m_team->setContextMenuPolicy(Qt::NoContextMenu);
    refuseTyping(m_team);
    m_team->installEventFilter(new DeleteBeepFilter(m_team));
    m_teamLabel->setBuddy(m_team);
    bindChoiceList(m_team, logic.teamList());
    teamRow->addWidget(m_teamLabel);
    teamRow->addWidget(m_team, 1);
    side->addLayout(teamRow);

    m_ready = new QPushButton(this);
    bindButton(m_ready, logic.readyButton());
    connect(m_ready, &QPushButton::clicked, &logic, [&logic] { logic.pressReady(); });
    side->addWidget(m_ready);
    middle->addLayout(side, 2);
    layout->addLayout(middle, 3);

    auto* chatRow = new QHBoxLayout;
    m_chatEntry = new QLineEdit(this);
    m_chatEntry->setAccessibleName(QStringLiteral("Chat message"));
    bindField(m_chatEntry, logic.chatEntry());
    sendOnEnter(m_chatEntry, [&logic] { logic.pressSend(); });
    m_send = new QPushButton(this);
    bindButton(m_send, logic.sendButton());
    connect(m_send, &QPushButton::clicked, &logic, [&logic] { logic.pressSend(); });
    chatRow->addWidget(m_chatEntry, 1);
    chatRow->addWidget(m_send);
    layout->addLayout(chatRow);

    // The label comes and goes with its list.
    auto syncTeamLabel = [this, &logic] { m_teamLabel->setVisible(logic.teamList().isShown()); };
    // Called once so the label matches the list before its first change.
    syncTeamLabel();
    connect(&logic.teamList(), &ChoiceList::changed, m_teamLabel, syncTeamLabel);

    WindowBinding::bind(this, logic);
    setMinimumSize(logic.minimumSize());
    resize(logic.designedSize());
    // A direct connection with no first-time flag, so every show request re-centres the window on
    // the owner at its current size, unlike the room server window's one-time placement.
    connect(&logic, &WindowLogic::showRequested, this, [this, owner] {
        if (owner != nullptr) {
            move(owner->frameGeometry().center() - rect().center());
        }
    });
}

}  // namespace quorvane
