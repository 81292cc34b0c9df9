#include "views/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quorvane {

namespace {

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

void QtDialogs::showMessage(const QString& caption, const QString& text, Icon icon, Done done) {
    auto* box = new QMessageBox(toQt(icon), caption, text, QMessageBox::Ok, m_parent);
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
                             answer(dialog->textValue(), result == QDialog::Accepted);
                         }
                     });
    dialog->open();
}

void QtDialogs::chooseOpenFile(const QString& caption, const QString& startFolder,
                               const QString& filter, TextAnswer answer) {
    auto* dialog = new QFileDialog(m_parent, caption, startFolder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    openFileDialog(dialog, std::move(answer));
}

void QtDialogs::chooseFolder(const QString& caption, const QString& startFolder,
                             TextAnswer answer) {
    auto* dialog = new QFileDialog(m_parent, caption, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    openFileDialog(dialog, std::move(answer));
}

}  // namespace quorvane
