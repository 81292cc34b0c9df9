// The dialogs as Qt shows them. Every dialog is opened with open(), never exec(), so no
// network reaction ever runs inside a nested event loop; the answer arrives by callback.
#pragma once

#include "elements/Dialogs.h"

class QWidget;

namespace quorvane {

class QtDialogs : public Dialogs {
  public:
    // parent: the window dialogs are centred on (the main window), set once it exists.
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    void showMessage(const QString& caption, const QString& text, Icon icon, Done done) override;
    void askYesNo(const QString& caption, const QString& text, YesNoAnswer answer) override;
    void askText(const QString& caption, const QString& prompt, Echo echo,
                 const QString& initialText, TextBoxAnswer answer) override;
    void chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter,
                        TextAnswer answer) override;
    void chooseFolder(const QString& caption, const QString& startFolder,
                      TextAnswer answer) override;

  private:
    QWidget* m_parent = nullptr;
};

}  // namespace quorvane
