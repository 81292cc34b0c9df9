#include "views/MainWindowView.h"

#include "lobby/Lobby.h"
#include "shell/MainWindow.h"
#include "views/Binders.h"
#include "views/Style.h"
#include "views/WindowBinding.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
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

}  // namespace

MainWindowView::MainWindowView(MainWindow& logic, Lobby& lobby) {
    setStyleSheet(style::mainWindowSheet());
    bindMenuBar(menuBar(), logic.menuBar());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("lobbyBackground"));
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildTopRow(lobby));

    m_rooms = makeList(central);
    bindTable(m_rooms, lobby.rooms());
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
    m_send = new QPushButton(central);
    bindButton(m_send, lobby.sendButton());
    chatRow->addWidget(m_chatEntry, 1);
    chatRow->addWidget(m_send);
    layout->addLayout(chatRow);

    setCentralWidget(central);
    WindowBinding::bind(this, logic);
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
    layout->addWidget(m_connect);
    m_getRoomsList = new QPushButton(row);
    bindButton(m_getRoomsList, lobby.getRoomsListButton());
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
