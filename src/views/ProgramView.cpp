/*
 * Builds the widgets of the program's windows: the main window's view at once, and the seven
 * others only when their logic announces it is about to show. Each LaterWindow slot holds a
 * factory, the made widget and that announcement's connection. makeOnFirstShow fills the factory
 * and the connection, and makeNow runs the factory once and drops the connection. The constructor
 * also wires the room links and time display of the three logs shown here, parents dialogs to the
 * main window and binds notification alerts.
 */
#include "views/ProgramView.h"

#include "room/HostRoomLink.h"
#include "shell/Program.h"
#include "views/CreateRoomView.h"
#include "views/MainWindowView.h"
#include "views/ManualJoinView.h"
#include "views/MessageLogView.h"
#include "views/NetworkingView.h"
#include "views/NotificationAlerts.h"
#include "views/QtDialogs.h"
#include "views/RoomLinkClicks.h"
#include "views/RoomServerView.h"
#include "views/RoomView.h"
#include "views/SourcePortsView.h"
#include "views/UsermapsChooserView.h"

namespace quorvane {

namespace {

// Factory for the common case, a View made from its logic and the owner window. The logic is held
// by reference, so it must outlive every call of the factory.
template <typename View, typename Logic>
std::function<std::unique_ptr<QWidget>()> maker(Logic& logic, QWidget* owner) {
    return [&logic, owner] { return std::make_unique<View>(logic, owner); };
}

}  // namespace

ProgramView::ProgramView(Program& program, QtDialogs& dialogs)
    : m_mainWindow(std::make_unique<MainWindowView>(program.mainWindow(), program.lobby())) {
    QWidget* owner = m_mainWindow.get();
    makeOnFirstShow(m_laterWindows[0], program.sourcePortsWindow(),
                    maker<SourcePortsView>(program.sourcePortsWindow(), owner));
    makeOnFirstShow(m_laterWindows[1], program.networkingWindow(),
                    maker<NetworkingView>(program.networkingWindow(), owner));
    makeOnFirstShow(m_laterWindows[2], program.usermapsChooserWindow(),
                    maker<UsermapsChooserView>(program.usermapsChooserWindow(), owner));
    makeOnFirstShow(m_laterWindows[3], program.createRoomWindow(),
                    maker<CreateRoomView>(program.createRoomWindow(), owner));
    // Room links in the logs are clickable, and the host's log copies its own.
    auto openLink = [&program](const QString& link) { program.lobby().openRoomLink(link); };
    auto myNickname = [&program] { return program.lobby().nickname().text(); };
    // Every log follows the player's choice of showing the time of each line.
    LogOptions& logOptions = program.logOptions();
    // Widgets that are not a MessageLogView are left alone. For a log, the current setting is
    // applied once and then again on each change, and the log as context ends that connection when
    // the log is deleted.
    const auto followLogOptions = [&logOptions](QPlainTextEdit* widget) {
        auto* log = qobject_cast<MessageLogView*>(widget);
        if (log == nullptr) {
            return;
        }
        log->setShowTimes(logOptions.showsTimes());
        QObject::connect(&logOptions, &LogOptions::changed, log,
                         [log, &logOptions] { log->setShowTimes(logOptions.showsTimes()); });
    };
    // Only the room server window's log gains the copy-room-link entry. The link is computed each
    // time the entry is chosen, from the room server window's state at that moment.
    makeOnFirstShow(m_laterWindows[4], program.roomServerWindow(),
                    [&program, owner, openLink, myNickname, followLogOptions] {
                        auto view =
                            std::make_unique<RoomServerView>(program.roomServerWindow(), owner);
                        addCopyRoomLinkEntry(view->roomLog(), [&program] {
                            return copyableRoomLink(program.roomServerWindow());
                        });
                        makeRoomLinksClickable(view->roomLog(), openLink, myNickname);
                        followLogOptions(view->roomLog());
                        return std::unique_ptr<QWidget>(std::move(view));
                    });
    makeOnFirstShow(m_laterWindows[5], program.roomWindow(),
                    [&program, owner, openLink, myNickname, followLogOptions] {
                        auto view = std::make_unique<RoomView>(program.roomWindow(), owner);
                        makeRoomLinksClickable(view->roomLog(), openLink, myNickname);
                        followLogOptions(view->roomLog());
                        return std::unique_ptr<QWidget>(std::move(view));
                    });
    makeOnFirstShow(m_laterWindows[6], program.manualJoinWindow(),
                    maker<ManualJoinView>(program.manualJoinWindow(), owner));
    dialogs.setParentWindow(m_mainWindow.get());
    bindNotificationAlerts(program.notifications());
    makeRoomLinksClickable(m_mainWindow->messageLog(), openLink, myNickname);
    followLogOptions(m_mainWindow->messageLog());
}

// Each first-show slot captures a LaterWindow inside this object, so disconnecting stops an
// aboutToShow that arrives after this object is gone from reaching freed memory. Disconnecting one
// already dropped by makeNow does nothing.
ProgramView::~ProgramView() {
    for (LaterWindow& window : m_laterWindows) {
        QObject::disconnect(window.firstShow);
    }
}

void ProgramView::makeOnFirstShow(LaterWindow& window, WindowLogic& logic,
                                  std::function<std::unique_ptr<QWidget>()> make) {
    // The connection refers to window by address, which stays fixed because the array lives inside
    // a ProgramView that cannot be copied.
    window.make = std::move(make);
    // The view binds itself to the logic as it is made, in time for the show request that
    // follows, and takes the state its elements hold by then.
    window.firstShow =
        QObject::connect(&logic, &WindowLogic::aboutToShow, &logic, [&window] { makeNow(window); });
}

// Runs the factory at most once per slot: the null check makes a second call do nothing, as when
// makeAllWindows follows a first show. The connection is dropped first, so later show
// announcements skip this slot.
void ProgramView::makeNow(LaterWindow& window) {
    if (window.widget == nullptr) {
        QObject::disconnect(window.firstShow);
        window.widget = window.make();
    }
}

// Safe to call more than once, since makeNow skips slots that are already made.
void ProgramView::makeAllWindows() {
    for (LaterWindow& window : m_laterWindows) {
        makeNow(window);
    }
}

}  // namespace quorvane
