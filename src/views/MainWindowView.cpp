#include "views/MainWindowView.h"

#include "lobby/Lobby.h"
#include "lobby/RoomsList.h"
#include "shell/MainWindow.h"
#include "views/Binders.h"
#include "views/BuddiesMenu.h"
#include "views/CutTextTipDelegate.h"
#include "views/KeyFilters.h"
#include "views/MessageLogView.h"
#include "views/RoomsListView.h"
#include "views/RowList.h"
#include "views/Style.h"
#include "views/WindowBinding.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace quorvane {

namespace {

// A caption for field: its buddy, so it names the field for screen readers.
QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* field) {
    auto* label = new QLabel(text, field->parentWidget());
    label->setObjectName(objectName);
    label->setBuddy(field);
    return label;
}

// The lists' first widths: at the window's minimum width the rooms list shows every column.
constexpr int kRoomsListWidth = 600;
constexpr int kUsersListWidth = 125;

// Holds work back until the window has painted once, then runs it from the event loop, after
// the paint has gone to the screen. A window that is not painted in time (kept minimised, say)
// does not hold the work back for longer than kLongestWait.
class AfterFirstPaint : public QObject {
  public:
    static constexpr int kLongestWait = 1000;  // milliseconds

    explicit AfterFirstPaint(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

    void run(std::function<void()> steps) {
        m_steps = std::move(steps);
        if (m_painted) {
            QTimer::singleShot(0, this, &AfterFirstPaint::runSteps);
        } else {
            QTimer::singleShot(kLongestWait, this, &AfterFirstPaint::runSteps);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            if (m_steps) {
                QTimer::singleShot(0, this, &AfterFirstPaint::runSteps);
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void runSteps() {
        if (m_steps) {
            const std::function<void()> steps = std::move(m_steps);
            m_steps = nullptr;
            steps();
        }
    }

    bool m_painted = false;
    std::function<void()> m_steps;
};

}  // namespace

MainWindowView::MainWindowView(MainWindow& logic, Lobby& lobby) {
    // The main window comes first; every window and dialog after it shows the program's icon.
    QApplication::setWindowIcon(style::programIcon());
    bindMenuBar(menuBar(), logic.menuBar());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("lobbyBackground"));
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildTopRow(lobby));

    m_rooms = new RoomsListView(lobby, central);
    m_users = makeRowList(central);
    m_users->setAccessibleName(QStringLiteral("Users Online"));
    m_users->setItemDelegate(new CutTextTipDelegate(m_users));
    bindTable(m_users, lobby.users());
    addBuddiesMenu(m_users, lobby);
    m_users->horizontalHeader()->setStretchLastSection(true);
    m_log = new MessageLogView(lobby.log(), central);
    m_log->setAccessibleName(QStringLiteral("Messages"));
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With nothing to scroll the handle would fill the whole bar, one solid green block; a bar
    // with nothing to scroll is disabled, and the sheet draws it without a handle.
    QScrollBar* logBar = m_log->verticalScrollBar();
    auto syncLogBar = [logBar] { logBar->setEnabled(logBar->maximum() > logBar->minimum()); };
    syncLogBar();
    connect(logBar, &QScrollBar::rangeChanged, logBar, syncLogBar);

    auto* roomsAndLog = new QSplitter(Qt::Vertical, central);
    roomsAndLog->addWidget(m_rooms);
    roomsAndLog->addWidget(m_log);
    roomsAndLog->setStretchFactor(0, 3);
    roomsAndLog->setStretchFactor(1, 2);
    auto* lists = new QSplitter(Qt::Horizontal, central);
    lists->addWidget(roomsAndLog);
    lists->addWidget(m_users);
    // A wider window widens the rooms and the log; the users list keeps its width.
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 0);
    lists->setSizes({kRoomsListWidth, kUsersListWidth});
    layout->addWidget(lists, 1);

    auto* chatRow = new QHBoxLayout();
    m_chatEntry = new QLineEdit(central);
    m_chatEntry->setAccessibleName(QStringLiteral("Chat"));
    bindField(m_chatEntry, lobby.chatEntry());
    sendOnEnter(m_chatEntry, [&lobby] { lobby.pressSend(); });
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
    QPointer<AfterFirstPaint> afterFirstPaint = new AfterFirstPaint(this);
    logic.setStartupDeferral([afterFirstPaint](std::function<void()> steps) {
        if (afterFirstPaint.isNull()) {
            steps();  // the view is gone: nothing is waiting to be painted
        } else {
            afterFirstPaint->run(std::move(steps));
        }
    });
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

    m_nickname = new QLineEdit(row);
    // Room for the designed "Build-game player"; the row must fit the window's minimum width.
    m_nickname->setMinimumWidth(115);
    bindField(m_nickname, lobby.nickname());
    layout->addWidget(
        makeLabel(QStringLiteral("Nickname:"), QStringLiteral("nicknameLabel"), m_nickname));
    layout->addWidget(m_nickname);

    m_clientsConnected = new QLineEdit(row);
    m_clientsConnected->setMaximumWidth(50);
    // A count to read: the keyboard has nothing to do there, and a control disabled under the
    // focus must not hand it to this box.
    m_clientsConnected->setFocusPolicy(Qt::NoFocus);
    bindField(m_clientsConnected, lobby.clientsConnected());
    layout->addWidget(makeLabel(QStringLiteral("Clients Connected:"),
                                QStringLiteral("clientsConnectedLabel"), m_clientsConnected));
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

    m_fileTransfers = new QProgressBar(row);
    m_fileTransfers->setTextVisible(false);
    m_fileTransfers->setMinimumWidth(70);
    m_fileTransfers->setMaximumWidth(160);
    bindProgressBar(m_fileTransfers, lobby.fileTransfers());
    layout->addWidget(makeLabel(QStringLiteral("File Transfers:"),
                                QStringLiteral("fileTransfersLabel"), m_fileTransfers));
    layout->addWidget(m_fileTransfers);
    return row;
}

}  // namespace quorvane
