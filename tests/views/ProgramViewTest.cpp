// The eight windows' widgets as the program makes them: the main window's at once, every other
// window's when it is first shown; and the start-up steps that wait for the lobby's first paint.
#include "views/ProgramView.h"

#include "core/ConfigStore.h"
#include "elements/MenuEntry.h"
#include "elements/MessageLog.h"
#include "lobby/Lobby.h"
#include "settings/UsermapsChooserWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "support/TestSupport.h"
#include "views/MainWindowView.h"
#include "views/MessageLogView.h"
#include "views/QtDialogs.h"
#include "views/UsermapsChooserView.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QMenu>
#include <QTextBlock>
#include <QTextLayout>
#include <QTime>
#include <QTreeView>

#include <memory>

namespace quorvane {
namespace {

// Counts the paint events of one widget through an event filter. It only observes, and passes
// every event on to the base filter.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The comparison is a bool that adds 1 for each paint event and 0 for any other event.
        paints += event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

class ProgramViewTest : public testing::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Unticked: a ticked box would look for a router on the machine's real network.
        writeFile(QStringLiteral("quorv.cfg"), "[UPnP]\nUPnP Checkbox=0\n");
        m_program = std::make_unique<Program>(
            ProgramOptions{sandboxPath(QStringLiteral("quorv.cfg")), {}, {}}, m_dialogs);
        m_view = std::make_unique<ProgramView>(*m_program, m_dialogs);
    }

    // Top-level widgets with the given title, leaving out QMenu popups, which are also top-level
    // widgets.
    static QList<QWidget*> windows(const QString& title) {
        QList<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(window) == nullptr && window->windowTitle() == title) {
                found.append(window);
            }
        }
        return found;
    }

    // Counts the titled top-level windows that are not menus; untitled widgets are ignored, so the
    // main window alone gives 1.
    static int windowCount() {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            count += qobject_cast<QMenu*>(window) == nullptr && !window->windowTitle().isEmpty();
        }
        return count;
    }

    QtDialogs m_dialogs;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<ProgramView> m_view;
};

// Only the main window's widget exists at start. The first show makes one more window; closing
// only hides it, and showing again reuses the same widget.
TEST_F(ProgramViewTest, OtherWindowsAreMadeWhenFirstShownAndKept) {
    EXPECT_EQ(windowCount(), 1);

    NetworkingWindow& networking = m_program->networkingWindow();
    networking.show();
    const QList<QWidget*> made = windows(networking.title());
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.front()->isVisible());
    EXPECT_EQ(windowCount(), 2);

    networking.close();
    EXPECT_FALSE(made.front()->isVisible());
    networking.show();
    EXPECT_EQ(windows(networking.title()), made);
    EXPECT_TRUE(made.front()->isVisible());
    networking.close();
}

TEST_F(ProgramViewTest, FoldersChooserMadeByItsFirstOpeningShowsTheStartFolder) {
    const QString start = QDir(sandboxPath()).filePath(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(start));
    // The first open makes the chooser's widget; its folder tree must point at the start folder.
    m_program->usermapsChooserWindow().open(start);

    const QList<QWidget*> made = windows(m_program->usermapsChooserWindow().title());
    ASSERT_EQ(made.size(), 1);
    auto* view = qobject_cast<UsermapsChooserView*>(made.front());
    ASSERT_NE(view, nullptr);
    const auto* model = qobject_cast<QFileSystemModel*>(view->folders()->model());
    ASSERT_NE(model, nullptr);
    // The expected path goes through cleanPath so that it compares in the same normalised form as
    // the model's path.
    EXPECT_EQ(model->filePath(view->folders()->currentIndex()), QDir::cleanPath(start));
    m_program->usermapsChooserWindow().close();
}

TEST_F(ProgramViewTest, StartupStepsThatShowNothingWaitForTheFirstPaint) {
    MainWindowView& main = m_view->mainWindow();
    PaintCounter counter(&main);
    bool paintedFirst = false;
    // The slot records whether the main window had been painted by the time the start-up tasks
    // fire.
    QObject::connect(&m_program->mainWindow(), &MainWindow::startupTasksDue, &main,
                     [&] { paintedFirst = counter.paints > 0; });

    ASSERT_TRUE(m_program->start());
    // The networking pass writes the ports; the window is up before any of it.
    EXPECT_TRUE(main.isVisible());
    // Right after start the port is not yet written, which shows the networking pass runs later
    // than the first show.
    EXPECT_EQ(
        m_program->config().readText(QStringLiteral("Configured Ports"), QStringLiteral("UDPPort")),
        QString());
    // The pass runs on the event loop, so the test waits for it to write the port.
    ASSERT_TRUE(testing::waitUntil([this] {
        return m_program->config().readText(QStringLiteral("Configured Ports"),
                                            QStringLiteral("UDPPort")) == QStringLiteral("23513");
    }));
    EXPECT_TRUE(paintedFirst);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST_F(ProgramViewTest, ChatTimesFollowTheViewMenuAndOthersNamingThePlayerAreMarked) {
    MessageLog& log = m_program->lobby().log();
    auto* widget = qobject_cast<MessageLogView*>(m_view->mainWindow().messageLog());
    ASSERT_NE(widget, nullptr);
    const QString nickname = m_program->lobby().nickname().text();
    // The log's lines are appended and then flushed so that the widget has them before anything is
    // checked.
    log.append(QString());  // a spacer line, as the log opens with
    log.append(QStringLiteral("Ann: well played %1!").arg(nickname));
    log.append(nickname + QStringLiteral(": thanks, ") + nickname + QStringLiteral(" here"));
    log.flush();
    // As designed until the player asks: no times.
    EXPECT_EQ(widget->shownLines().mid(widget->shownLines().size() - 2),
              log.lines().mid(log.lines().size() - 2));

    // The times entry is found by its caption under the View menu; choosing it flips its check
    // state.
    MenuEntry* times = m_program->mainWindow().menuBar().find(QStringLiteral("View"))->find(
        QString::fromLatin1(LogOptions::kMenuCaption));
    ASSERT_NE(times, nullptr);
    times->choose();
    EXPECT_TRUE(times->isChecked());
    const QStringList shown = widget->shownLines();
    ASSERT_EQ(shown.size(), log.lines().size());
    ASSERT_TRUE(log.lines().contains(QString()));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A spacer stays blank rather than showing a time alone.
        EXPECT_EQ(shown[i], log.lines()[i].isEmpty()
                                ? QString()
                                : MessageLogView::timePrefix(log.times()[i]) + log.lines()[i]);
    }
    // A new ConfigStore re-reads the file, so this shows the choice was written to disk.
    EXPECT_EQ(ConfigStore(sandboxPath(QStringLiteral("quorv.cfg")))
                  .readText(QStringLiteral("Quorvane"), QStringLiteral("Chat Times")),
              "1");

    // Ann's line marks the player's name; his own line marks nothing.
    const auto markedText = [widget](int fromEnd) {
        // Collects the text of the bold format ranges in a block counted from the last one: 0 is
        // the player's own line, 1 is Ann's.
        const QTextBlock block = widget->document()->findBlockByNumber(
            widget->document()->blockCount() - 1 - fromEnd);
        QString marked;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.fontWeight() == QFont::Bold) {
                marked += block.text().mid(range.start, range.length);
            }
        }
        return marked;
    };
    EXPECT_EQ(markedText(1), nickname);
    EXPECT_EQ(markedText(0), QString());

    // Choosing the entry again turns the times off, and the lines show as the log holds them.
    times->choose();
    EXPECT_EQ(widget->shownLines(), log.lines());
}

}  // namespace
}  // namespace quorvane
