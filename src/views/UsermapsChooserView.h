// "Choose a Usermaps location": a drive selector over a folder tree of the chosen drive, the
// selected folder in a read-only field, and "Save".
#pragma once

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace quorvane {

class UsermapsChooserWindow;

class UsermapsChooserView : public QWidget {
    Q_OBJECT
  public:
    // owner: the main window, which this window stays above.
    explicit UsermapsChooserView(UsermapsChooserWindow& logic, QWidget* owner = nullptr);

    QComboBox* drives() const { return m_drives; }
    QTreeView* folders() const { return m_tree; }
    QLineEdit* folderField() const { return m_folder; }
    QPushButton* saveButton() const { return m_save; }

  private:
    void showDrive(const QString& root);
    void showSelection(const QString& folder);

    UsermapsChooserWindow& m_logic;
    QComboBox* m_drives = nullptr;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace quorvane
