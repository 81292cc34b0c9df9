/*
 * Shows a folder picker for user maps: a drive list, a folder tree over the file system, a folder
 * field and a Save button. A change of current item in the tree is sent to the logic as a path.
 * The logic's selectionMoved re-roots the tree at the current drive and selects that folder. A
 * change in the drive list re-roots the tree. The field and Save button are bound to the logic's
 * models.
 */
#include "views/UsermapsChooserView.h"

#include "settings/UsermapsChooserWindow.h"
#include "views/Binders.h"
#include "views/SettingsWindowFlags.h"
#include "views/WindowBinding.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvane {

UsermapsChooserView::UsermapsChooserView(UsermapsChooserWindow& logic, QWidget* owner)
    : QWidget(nullptr, kSettingsWindowFlags), m_logic(logic) {
    auto* layout = new QVBoxLayout(this);
    m_drives = new QComboBox(this);
    m_drives->setAccessibleName(QStringLiteral("Drive"));
    bindChoiceList(m_drives, logic.drives());
    layout->addWidget(m_drives);

    m_model = new QFileSystemModel(this);
    // Only folders and drive entries are listed, without the "." and ".." entries.
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_tree = new QTreeView(this);
    m_tree->setAccessibleName(QStringLiteral("Folders"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Every column after the name is hidden, so the tree shows names only.
    for (int column = 1; column < m_model->columnCount(); ++column) {
        m_tree->hideColumn(column);
    }
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tree, 1);

    auto* bottom = new QHBoxLayout();
    m_folder = new QLineEdit(this);
    m_folder->setAccessibleName(QStringLiteral("Folder"));
    bindField(m_folder, logic.folderField());
    m_save = new QPushButton(this);
    bindButton(m_save, logic.saveButton());
    bottom->addWidget(m_folder, 1);
    bottom->addWidget(m_save);
    layout->addLayout(bottom);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, &logic,
            [this](const QModelIndex& current) {
                // An invalid index, as when the current item is cleared, is ignored and the logic
                // keeps its last folder.
                if (current.isValid()) {
                    m_logic.selectFolder(m_model->filePath(current));
                }
            });
    connect(&logic.drives(), &ChoiceList::changed, this,
            [this] { showDrive(m_logic.driveRoot()); });
    connect(&logic, &UsermapsChooserWindow::selectionMoved, this,
            &UsermapsChooserView::showSelection);
    connect(m_save, &QPushButton::clicked, &logic, &UsermapsChooserWindow::pressSave);
    // Made on the first opening, after the logic has chosen the folder to show.
    if (!logic.selectedFolder().isEmpty()) {
        showSelection(logic.selectedFolder());
    }

    WindowBinding::bind(this, logic);
    setFixedSize(logic.designedSize());
    keepAbove(this, owner);
    closeOnEscape(this);
}

void UsermapsChooserView::showDrive(const QString& root) {
    // An empty root leaves the tree as it was.
    if (root.isEmpty()) {
        return;
    }
    // setRootPath makes the model load that root and returns its index; the tree then shows only
    // what lies under it.
    m_tree->setRootIndex(m_model->setRootPath(root));
}

void UsermapsChooserView::showSelection(const QString& folder) {
    showDrive(m_logic.driveRoot());
    // A path the model cannot find gives an invalid index, and nothing is selected.
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid()) {
        return;
    }
    // Changing the current item here also emits currentChanged, so the logic receives the folder
    // it sent.
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

}  // namespace quorvane
