// The eight windows as widgets. The main window's are made at once; every other window's are made
// when it is first shown, so the first paint of the lobby waits for nothing it does not show.
// Once made, a window's widgets are kept for the whole run.
#pragma once

#include <QMetaObject>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace quorvane {

class MainWindowView;
class Program;
class QtDialogs;
class WindowLogic;

class ProgramView {
  public:
    ProgramView(Program& program, QtDialogs& dialogs);
    ~ProgramView();
    ProgramView(const ProgramView&) = delete;
    ProgramView& operator=(const ProgramView&) = delete;

    MainWindowView& mainWindow() { return *m_mainWindow; }
    // Makes now the widgets of every window not shown yet (a walk over all eight windows).
    void makeAllWindows();

  private:
    struct LaterWindow {
        std::function<std::unique_ptr<QWidget>()> make;
        std::unique_ptr<QWidget> widget;
        QMetaObject::Connection firstShow;
    };
    void makeOnFirstShow(LaterWindow& window, WindowLogic& logic,
                         std::function<std::unique_ptr<QWidget>()> make);
    static void makeNow(LaterWindow& window);

    std::unique_ptr<MainWindowView> m_mainWindow;
    // After the main window, so they go first: they stay above it while they exist.
    std::array<LaterWindow, 7> m_laterWindows;
};

}  // namespace quorvane
