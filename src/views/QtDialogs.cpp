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
                        const QString& initialText, TextAnswer answer) {
    auto* dialog = new QInputDialog(m_parent);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(prompt);
    dialog->setTextEchoMode(echo == Echo::Password ? QLineEdit::Password : QLineEdit::Normal);
    dialog->setTextValue(initialText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QInputDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int result) {
                         if (!answer) {
                             return;
                         }
                         if (result == QDialog::Accepted) {
                             answer(dialog->textValue());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}

void QtDialogs::chooseOpenFile(const QString& caption, const QString& startFolder,
                               const QString& filter, TextAnswer answer) {
    auto* dialog = new QFileDialog(m_parent, caption, startFolder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int result) {
                         if (!answer) {
                             return;
                         }
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty()) {
                             answer(files.first());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}

void QtDialogs::chooseFolder(const QString& caption, const QString& startFolder,
                             TextAnswer answer) {
    auto* dialog = new QFileDialog(m_parent, caption, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int result) {
                         if (!answer) {
                             return;
                         }
                         const QStringList folders = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !folders.isEmpty()) {
                             answer(folders.first());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}

}  // namespace quorvane
