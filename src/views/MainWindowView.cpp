#include "views/MainWindowView.h"

#include "lobby/Lobby.h"
#include "lobby/RoomsList.h"
#include "shell/MainWindow.h"
#include "views/Binders.h"
#include "views/Style.h"
#include "views/WindowBinding.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvane {

namespace {

QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QTableView* makeList(QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->setShowGrid(false);
    view->setIconSize(QSize(16, 16));
    return view;
}

// Sends the chat line on Enter and keeps the key from the field.
class ChatEnterFilter : public QObject {
  public:
    ChatEnterFilter(Lobby& lobby, QObject* parent) : QObject(parent), m_lobby(lobby) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_lobby.pressSend();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    Lobby& m_lobby;
};

// Column widths of the rooms list, in pixels; the hidden ones are kept at 0 by the binding.
struct ColumnWidth {
    int column;
    int width;
    bool fixed;
};
constexpr ColumnWidth kRoomsColumnWidths[] = {
    {kPrivateColumn, 54, true},      {kRoomNameColumn, 400, false}, {kGameColumn, 150, false},
    {kSourcePortColumn, 150, false}, {kPlayersColumn, 60, false},   {kMapColumn, 150, false},
    {kGameTypeColumn, 150, false},   {kSkillColumn, 100, false},    {kInGameColumn, 100, false},
    {kNotUsedColumn, 1, true},
};

void setRoomsColumnWidths(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setStretchLastSection(false);
    for (const ColumnWidth& entry : kRoomsColumnWidths) {
        header->resizeSection(entry.column, entry.width);
        header->setSectionResizeMode(entry.column,
                                     entry.fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // "In Game" may be widened but not narrowed below its width.
    QObject::connect(header, &QHeaderView::sectionResized, view,
                     [header](int column, int, int width) {
                         if (column == kInGameColumn && width < 100) {
                             header->resizeSection(column, 100);
                         }
                     });
}

}  // namespace

QIcon MainWindowView::padlockIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shackle, then the body over its ends.
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 2));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 5);
    shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
    shackle.lineTo(11.5, 8);
    painter.drawPath(shackle);
    painter.setPen(QPen(QColor(0x8a, 0x6a, 0x00), 1));
    painter.setBrush(QColor(0xf0, 0xc0, 0x20));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x50, 0x38, 0x00));
    painter.drawEllipse(QRectF(7, 9.5, 2, 2));
    painter.drawRect(QRectF(7.5, 11, 1, 2.5));
    painter.end();
    return QIcon(picture);
}

MainWindowView::MainWindowView(MainWindow& logic, Lobby& lobby) {
    bindMenuBar(menuBar(), logic.menuBar());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("lobbyBackground"));
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildTopRow(lobby));

    m_rooms = makeList(central);
    bindTable(m_rooms, lobby.rooms(), {padlockIcon()});
    setRoomsColumnWidths(m_rooms);
    connect(m_rooms, &QTableView::doubleClicked, this, [this, &lobby] {
        const QModelIndexList selected = m_rooms->selectionModel()->selectedRows();
        lobby.doubleClickRoom(selected.isEmpty() ? -1 : selected.first().row());
    });
    m_users = makeList(central);
    bindTable(m_users, lobby.users());
    m_users->horizontalHeader()->setStretchLastSection(true);
    m_log = new QPlainTextEdit(central);
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bindMessageLog(m_log, lobby.log());

    auto* roomsAndLog = new QSplitter(Qt::Vertical, central);
    roomsAndLog->addWidget(m_rooms);
    roomsAndLog->addWidget(m_log);
    roomsAndLog->setStretchFactor(0, 3);
    roomsAndLog->setStretchFactor(1, 2);
    auto* lists = new QSplitter(Qt::Horizontal, central);
    lists->addWidget(roomsAndLog);
    lists->addWidget(m_users);
    lists->setStretchFactor(0, 4);
    lists->setStretchFactor(1, 1);
    layout->addWidget(lists, 1);

    auto* chatRow = new QHBoxLayout();
    m_chatEntry = new QLineEdit(central);
    bindField(m_chatEntry, lobby.chatEntry());
    m_chatEntry->installEventFilter(new ChatEnterFilter(lobby, m_chatEntry));
    m_send = new QPushButton(central);
    bindButton(m_send, lobby.sendButton());
    connect(m_send, &QPushButton::clicked, this, [&lobby] { lobby.pressSend(); });
    chatRow->addWidget(m_chatEntry, 1);
    chatRow->addWidget(m_send);
    layout->addLayout(chatRow);

    // The look stays on the lobby itself, so dialogs opened over the window keep the normal one.
    central->setStyleSheet(style::mainWindowSheet());
    setCentralWidget(central);
    WindowBinding::bind(this, logic);
    connect(&logic, &MainWindow::openingSizeSettled, this, [this] {
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    });
}

QWidget* MainWindowView::buildTopRow(Lobby& lobby) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(makeLabel(QStringLiteral("Nickname:"), QStringLiteral("nicknameLabel"), row));
    m_nickname = new QLineEdit(row);
    m_nickname->setMinimumWidth(140);
    bindField(m_nickname, lobby.nickname());
    layout->addWidget(m_nickname);

    layout->addWidget(makeLabel(QStringLiteral("Clients Connected:"),
                                QStringLiteral("clientsConnectedLabel"), row));
    m_clientsConnected = new QLineEdit(row);
    m_clientsConnected->setMaximumWidth(50);
    bindField(m_clientsConnected, lobby.clientsConnected());
    layout->addWidget(m_clientsConnected);

    m_connect = new QPushButton(row);
    bindButton(m_connect, lobby.connectButton());
    connect(m_connect, &QPushButton::clicked, this, [&lobby] { lobby.pressConnect(); });
    layout->addWidget(m_connect);
    m_getRoomsList = new QPushButton(row);
    bindButton(m_getRoomsList, lobby.getRoomsListButton());
    connect(m_getRoomsList, &QPushButton::clicked, this, [&lobby] { lobby.pressGetRoomsList(); });
    layout->addWidget(m_getRoomsList);
    layout->addStretch(1);

    layout->addWidget(
        makeLabel(QStringLiteral("File Transfers:"), QStringLiteral("fileTransfersLabel"), row));
    m_fileTransfers = new QProgressBar(row);
    m_fileTransfers->setTextVisible(false);
    m_fileTransfers->setFixedWidth(160);
    bindProgressBar(m_fileTransfers, lobby.fileTransfers());
    layout->addWidget(m_fileTransfers);
    return row;
}

}  // namespace quorvane
