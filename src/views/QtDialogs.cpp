/*
 * Shows the Dialogs requests with Qt. Each dialog is created on the heap, parented to the window
 * OwnerWindow picks, deleted on close and opened window-modally with open(). Its callback runs
 * from the finished signal. One DialogWatcher is installed as an application-wide event filter for
 * as long as QtDialogs exists. It widens each dialog to its caption on show and returns the focus
 * to the owner window when a front dialog hides.
 */
#include "views/QtDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>

namespace quorvane {

namespace {

// Room in a title bar besides the caption: the window icon, the buttons and the margins.
constexpr int kTitleBarExtras = 160;

// The windows OwnerWindow climbs past: any QDialog, any window deleted on close, popups and tool
// tips.
bool isShortLived(const QWidget* window) {
    return qobject_cast<const QDialog*>(window) != nullptr ||
           window->testAttribute(Qt::WA_DeleteOnClose) || window->windowType() == Qt::Popup ||
           window->windowType() == Qt::ToolTip;
}

// Watches the dialogs as they show and hide: a dialog is widened to its caption, so the title
// bar shows it whole, and when the dialog in front goes, the focus goes back to its window
// (window systems without a window manager would leave it nowhere).
class DialogWatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Sees every event in the application, but acts only on Show and Hide of top-level dialogs. It
    // always returns false, so every event still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide) {
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow()) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            fitCaption(dialog);
        } else if (isFrontDialog(dialog) && dialog->parentWidget() != nullptr) {
            // A dialog with no parent has no window to hand the focus back to, and a hidden owner
            // is not activated.
            QWidget* owner = dialog->parentWidget()->window();
            if (owner->isVisible()) {
                owner->activateWindow();
            }
        }
        return false;
    }

  private:
    // The window system may already have taken the activation from a dialog that is going.
    static bool isFrontDialog(const QDialog* dialog) {
        return dialog->isActiveWindow() || QApplication::activeWindow() == nullptr;
    }

    // The caption is measured in bold as an estimate of the title bar font. For example, a caption
    // 200 pixels wide asks for 360. A dialog at least that wide is left alone; a narrower one gets
    // 360 as its minimum width and is widened to it, keeping its height.
    static void fitCaption(QDialog* dialog) {
        QFont titleFont = dialog->font();
        titleFont.setBold(true);
        const int wanted =
            QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + kTitleBarExtras;
        if (dialog->width() < wanted) {
            dialog->setMinimumWidth(wanted);
            dialog->resize(wanted, dialog->height());
        }
    }
};

// Icon::None, and any value not listed, fall through to NoIcon.
QMessageBox::Icon toQt(Dialogs::Icon icon) {
    switch (icon) {
        case Dialogs::Icon::Information:
            return QMessageBox::Information;
        case Dialogs::Icon::Warning:
            return QMessageBox::Warning;
        case Dialogs::Icon::Error:
            return QMessageBox::Critical;
        case Dialogs::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Opens a file or folder dialog and answers with the one path chosen, or nullopt when cancelled.
void openFileDialog(QFileDialog* dialog, Dialogs::TextAnswer answer) {
    // Delete-on-close happens only after finished, so the handler can still read selectedFiles.
    // With no callback nothing is answered. An accepted dialog with nothing selected answers
    // nullopt, the same as a cancel.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int result) {
                         if (!answer) {
                             return;
                         }
                         const QStringList chosen = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !chosen.isEmpty()) {
                             answer(chosen.first());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}

}  // namespace

// A QApplication must already exist, because the filter is installed on qApp.
QtDialogs::QtDialogs() : m_dialogWatcher(std::make_unique<DialogWatcher>()) {
    qApp->installEventFilter(m_dialogWatcher.get());
}

QtDialogs::~QtDialogs() = default;

// For example, with a message box in front whose parent lives in the room window, the box is
// short-lived, so the walk moves on to the room window and returns it if it is visible. A walk
// that runs out of parents, or ends at a hidden window, gives the fallback, which the QPointer
// turns to null once that window is deleted.
QtDialogs::OwnerWindow::operator QWidget*() const {
    QWidget* window = QApplication::activeWindow();
    while (window != nullptr && isShortLived(window)) {
        QWidget* parent = window->parentWidget();
        window = parent != nullptr ? parent->window() : nullptr;
    }
    if (window != nullptr && window->isVisible()) {
        return window;
    }
    return m_fallback;
}

void QtDialogs::showMessage(const QString& caption, const QString& text, Icon icon, Done done) {
    auto* box = new QMessageBox(toQt(icon), caption, text, QMessageBox::Ok, m_parent);
    // The text is shown as plain text, so nothing in it is read as markup. done runs however the
    // box is closed, and the button result is ignored.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)](int) {
        if (done) {
            done();
        }
    });
    box->open();
}

void QtDialogs::askYesNo(const QString& caption, const QString& text, YesNoAnswer answer) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text,
                                QMessageBox::Yes | QMessageBox::No, m_parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) {
        if (answer) {
            // The answer is true only when the clicked button is Yes; any other way the box ends
            // gives false.
            answer(box->clickedButton() == box->button(QMessageBox::Yes));
        }
    });
    box->open();
}

void QtDialogs::askText(const QString& caption, const QString& prompt, Echo echo,
                        const QString& initialText, TextBoxAnswer answer) {
    auto* dialog = new QInputDialog(m_parent);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(prompt);
    dialog->setTextEchoMode(echo == Echo::Password ? QLineEdit::Password : QLineEdit::Normal);
    dialog->setTextValue(initialText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QInputDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int result) {
                         if (answer) {
                             // The typed text is passed whether the dialog was accepted or
                             // cancelled, and the second argument tells which.
                             answer(dialog->textValue(), result == QDialog::Accepted);
                         }
                     });
    dialog->open();
}

void QtDialogs::chooseOpenFile(const QString& caption, const QString& startFolder,
                               const QString& filter, TextAnswer answer) {
    auto* dialog = new QFileDialog(m_parent, caption, startFolder, filter);
    // Only a file that exists can be chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    openFileDialog(dialog, std::move(answer));
}

void QtDialogs::chooseFolder(const QString& caption, const QString& startFolder,
                             TextAnswer answer) {
    auto* dialog = new QFileDialog(m_parent, caption, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    // Only folders are listed and only a folder can be chosen.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    openFileDialog(dialog, std::move(answer));
}

}  // namespace quorvane
