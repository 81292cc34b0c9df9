// The dialogs as Qt shows them. Every dialog is opened with open(), never exec(), so no
// network reaction ever runs inside a nested event loop; the answer arrives by callback.
// A dialog belongs to the window it was opened from: it is centred on that window, blocks only
// that window while it is open, and gives the focus back to it when it closes.
#pragma once

#include "elements/Dialogs.h"

#include <QPointer>

#include <memory>

class QObject;
class QWidget;

namespace quorvane {

class QtDialogs : public Dialogs {
  public:
    QtDialogs();
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    // parent: the window dialogs belong to when none of the program's windows is active (the
    // main window), set once it exists.
    void setParentWindow(QWidget* parent) { m_parent.setFallback(parent); }
    // The window the next dialog would belong to.
    QWidget* ownerWindow() const { return m_parent; }

    void showMessage(const QString& caption, const QString& text, Icon icon, Done done) override;
    void askYesNo(const QString& caption, const QString& text, YesNoAnswer answer) override;
    void askText(const QString& caption, const QString& prompt, Echo echo,
                 const QString& initialText, TextBoxAnswer answer) override;
    void chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter,
                        TextAnswer answer) override;
    void chooseFolder(const QString& caption, const QString& startFolder,
                      TextAnswer answer) override;

  private:
    // Found afresh each time a dialog opens: the program's window the user is in, or, while a
    // dialog is in front, the window that dialog belongs to; the fallback when none is active.
    // Dialogs are deleted when they close, taking their children with them, so a dialog never
    // belongs to another dialog.
    class OwnerWindow {
      public:
        void setFallback(QWidget* fallback) { m_fallback = fallback; }
        operator QWidget*() const;  // NOLINT(google-explicit-constructor): used as a parent

      private:
        QPointer<QWidget> m_fallback;
    };

    OwnerWindow m_parent;
    // Fits each dialog to its caption, and gives the focus back to its window when it goes.
    std::unique_ptr<QObject> m_dialogWatcher;
};

}  // namespace quorvane
