#include "shell/MainWindow.h"

#include "core/BuildConfig.h"
#include "core/ConfigStore.h"
#include "lobby/Lobby.h"
#include "lobby/ManualJoinWindow.h"
#include "platform/LocalAddress.h"
#include "room/RoomServerWindow.h"
#include "settings/NetworkingWindow.h"
#include "settings/SourcePortsWindow.h"

#include <QDir>

namespace quorvane {

namespace {

const QString kSizeSection = QStringLiteral("Window Size");
const QString kHeightKey = QStringLiteral("Main height");
const QString kWidthKey = QStringLiteral("Main width");

// The window may not shrink below this once it has been activated.
constexpr QSize kMinimumSize(771, 516);
constexpr QSize kDesignedSize(485, 435);

std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

MainWindow::MainWindow(ConfigStore& config, Dialogs& dialogs, Windows windows,
                       QString workingFolder, QObject* parent)
    : WindowLogic(QString::fromLatin1(kTitle), kDesignedSize, parent),
      m_config(config),
      m_dialogs(dialogs),
      m_windows(windows),
      m_workingFolder(std::move(workingFolder)) {
    buildMenu();
}

void MainWindow::buildMenu() {
    MenuEntry* action = m_menuBar.add(QStringLiteral("Action"));
    // Shown as the menu has always had them, but there is nothing behind them to start.
    action->add(QStringLiteral("Single Player"), false);
    m_createRoom = action->add(QStringLiteral("Create a room"), false);
    MenuEntry* duke = m_createRoom->add(QStringLiteral("Duke Nukem 3D"));
    duke->add(QStringLiteral("hDuke"));
    duke->add(QStringLiteral("NetDuke32"));
    m_createRoom->add(QStringLiteral("Shadow Warrior"), false);
    m_createRoom->add(QStringLiteral("Blood: One Unit Whole Blood"))->add(QStringLiteral("NBlood"));
    // Wired though disabled: the window works, the program just does not offer it yet.
    m_joinManually = action->add(QStringLiteral("Join a room manually"), false);
    connect(m_joinManually, &MenuEntry::chosen, this, [this] { m_windows.manualJoin.show(); });
    connect(action->add(QStringLiteral("Quit")), &MenuEntry::chosen, this,
            &MainWindow::quitRequested);

    MenuEntry* settings = m_menuBar.add(QStringLiteral("Settings"));
    connect(settings->add(QStringLiteral("Source Ports")), &MenuEntry::chosen, this,
            [this] { m_windows.sourcePorts.show(); });
    connect(settings->add(QStringLiteral("Multiplayer and Networking")), &MenuEntry::chosen, this,
            [this] { m_windows.networking.show(); });

    m_windows.lobby.roomFilter().addMenuEntries(*m_menuBar.add(QStringLiteral("View")));

    MenuEntry* help = m_menuBar.add(QStringLiteral("Help"));
    connect(help->add(QStringLiteral("About")), &MenuEntry::chosen, this, &MainWindow::showAbout);
}

void MainWindow::setMenusEnabled(bool enabled) {
    for (MenuEntry* menu : m_menuBar.entries()) {
        menu->setEnabled(enabled);
    }
}

QString MainWindow::aboutText() {
    return QStringLiteral(
               "Quorvane Alpha Version 3836, made by the Quorvane team.\n"
               "Its servers and website are hosted by the Quorvane community.\n"
               "\n"
               "Thanks to everyone who tested the early builds and reported what broke.\n"
               "\n"
               "Quorvane is a games launcher that lets you host Game Rooms and advertise them on "
               "the Rooms List with a Lobby for players to find each other and play games online "
               "helping players get connected for Netplay Games.\n"
               "\n"
               "Contact: ") +
           QString::fromLatin1(build::kWebsiteUrl) + QStringLiteral("/contact");
}

void MainWindow::showAbout() {
    m_dialogs.showMessage(QStringLiteral("About Quorvane"), aboutText());
}

void MainWindow::onFirstShown() {
    if (!m_workingFolder.isEmpty()) {
        QDir::setCurrent(m_workingFolder);
    }
    // Before anything writes the file: without one, this is the player's very first start.
    if (!m_config.exists()) {
        m_windows.lobby.log().append(QString::fromLatin1(kFirstStartHint));
    }
    applySavedSize();
    // The minimum is applied at every activation anyway; applying it now as well lets the
    // window be centred at the size it really opens with, not grow off-centre a moment later.
    setMinimumSize(kMinimumSize);
    Q_EMIT openingSizeSettled();
    m_windows.lobby.createLink();
    loadNicknameAndPorts();
    auto startupSteps = [this] {
        // Closed before the window ever painted: the program is ending.
        if (m_closing) {
            return;
        }
        runNetworkingStartupPass();
        Q_EMIT startupTasksDue();
    };
    if (m_startupDeferral) {
        m_startupDeferral(startupSteps);
    } else {
        startupSteps();
    }
}

void MainWindow::applySavedSize() {
    if (!m_config.exists()) {
        return;
    }
    // The height is applied before the width is even parsed: a file with a good height and a
    // bad or missing width keeps that height.
    const auto height = parseInteger(m_config.readText(kSizeSection, kHeightKey));
    if (!height || *height <= 0) {
        return;
    }
    requestResize(QSize(currentSize().width(), *height));
    const auto width = parseInteger(m_config.readText(kSizeSection, kWidthKey));
    if (!width || *width <= 0) {
        return;
    }
    requestResize(QSize(*width, *height));
}

void MainWindow::loadNicknameAndPorts() {
    m_gamePort = QString::fromLatin1(kDesignedGamePort);
    m_roomPort = QString::fromLatin1(kDesignedRoomPort);
    if (!m_config.exists()) {
        return;
    }
    Field& nickname = m_windows.lobby.nickname();
    nickname.setText(m_config.readText(QStringLiteral("Nicknames"),
                                       QStringLiteral("Launcher Nickname"), nickname.text()));
    m_gamePort = m_config.readText(QStringLiteral("Configured Ports"), QStringLiteral("UDPPort"),
                                   m_gamePort);
    m_roomPort = m_config.readText(QStringLiteral("Configured Ports"), QStringLiteral("TCPPort"),
                                   m_roomPort);
}

void MainWindow::runNetworkingStartupPass() {
    // The networking window's widget is never mapped for this pass: shown and hidden at once
    // under a window manager, it kept the keyboard, and what the player typed into the chat
    // entry went to its nickname field.
    NetworkingWindow& networking = m_windows.networking;
    networking.runStepsWithoutShowing([this, &networking] {
        if (networking.upnpBox().isTicked()) {
            Q_EMIT portMappingRequested(platform::localIPv4Address(), m_gamePort, m_roomPort);
            requestFocus();
        }
    });
}

void MainWindow::onActivated() {
    setMinimumSize(kMinimumSize);
    m_windows.lobby.mainWindowActivated();
}

bool MainWindow::onCloseRequested() {
    if (m_closing) {
        return true;
    }
    m_closing = true;
    m_windows.lobby.stopRoomsListRefresh();
    if (m_windows.roomServer.isShown()) {
        m_windows.roomServer.close();
    }
    if (m_windows.lobby.isConnected()) {
        m_windows.lobby.disconnectFromServer();
    }
    const QSize size = currentSize();
    const bool saved =
        m_config.writeText(kSizeSection, kHeightKey, QString::number(size.height())) &&
        m_config.writeText(kSizeSection, kWidthKey, QString::number(size.width()));
    auto finish = [this] {
        m_windows.lobby.releaseLink();
        Q_EMIT quitRequested();
    };
    if (saved) {
        finish();
    } else {
        // The program ends only once the player has seen why the size was not kept.
        m_dialogs.showMessage(QString::fromLatin1(kTitle),
                              QStringLiteral("Unable to save to the config file quorv.cfg"),
                              Dialogs::Icon::Warning, finish);
    }
    return true;
}

}  // namespace quorvane
