/*
 * Builds the Source Ports window from the row tables. One grid page is made per caption from
 * sourcePortPages. Each source-port row then gets a tick box, a path field and a Locate button on
 * its page, and each user-maps row gets a folder row. Every widget is bound to the logic's model
 * of the same row index and kept in a vector, so the accessors return it by that index. The chosen
 * page flows both ways between the tabs and the logic. Binding, sizing and the owner link come
 * after all widgets exist.
 */
#include "views/SourcePortsView.h"

#include "settings/SourcePortRows.h"
#include "settings/SourcePortsWindow.h"
#include "views/Binders.h"
#include "views/FlatTabs.h"
#include "views/SettingsWindowFlags.h"
#include "views/WindowBinding.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

SourcePortsView::SourcePortsView(SourcePortsWindow& logic, QWidget* owner)
    : QWidget(nullptr, kSettingsWindowFlags) {
    auto* layout = new QVBoxLayout(this);
    m_pages = new FlatTabs(this);
    layout->addWidget(m_pages);

    // Indexed by page in caption order; each row's page number must lie within these grids.
    QVector<QGridLayout*> grids;
    for (const QString& caption : sourcePortPages()) {
        auto* page = new QWidget(m_pages);
        auto* grid = new QGridLayout(page);
        grid->setColumnStretch(1, 1);
        grid->setVerticalSpacing(10);
        grids.append(grid);
        m_pages->addPage(caption, page);
    }

    const auto& rows = sourcePortRows();
    for (int row = 0; row < rows.size(); ++row) {
        QGridLayout* grid = grids[rows[row].page];
        // The next free line of the page, so rows appear in the table's order.
        const int line = grid->rowCount();
        auto* tickBox = new QCheckBox(grid->parentWidget());
        tickBox->setMinimumWidth(100);
        bindTickBox(tickBox, logic.portTickBox(row));
        auto* path = new QLineEdit(grid->parentWidget());
        path->setAccessibleName(rows[row].caption + QStringLiteral(" path"));
        bindField(path, logic.portPathField(row));
        auto* locate = new QPushButton(grid->parentWidget());
        bindButton(locate, logic.portLocateButton(row));
        // The row is captured by value so each button tells the logic which port it locates.
        connect(locate, &QPushButton::clicked, &logic,
                [&logic, row] { logic.pressLocatePort(row); });
        grid->addWidget(tickBox, line, 0);
        grid->addWidget(path, line, 1);
        grid->addWidget(locate, line, 2);
        m_portTickBoxes.append(tickBox);
        m_portPaths.append(path);
        m_portLocates.append(locate);
    }

    const auto& folders = usermapsRows();
    for (int row = 0; row < folders.size(); ++row) {
        QGridLayout* grid = grids[folders[row].page];
        // The stretch row goes below the port rows and the folder row below it, so the spare
        // height falls between them.
        grid->setRowStretch(grid->rowCount(), 1);  // the folder row sits at the page's foot
        const int line = grid->rowCount();
        auto* label = new QLabel(QStringLiteral("User maps directory"), grid->parentWidget());
        auto* path = new QLineEdit(grid->parentWidget());
        label->setBuddy(path);
        bindField(path, logic.usermapsField(row));
        auto* locate = new QPushButton(grid->parentWidget());
        bindButton(locate, logic.usermapsLocateButton(row));
        connect(locate, &QPushButton::clicked, &logic,
                [&logic, row] { logic.pressLocateUsermaps(row); });
        grid->addWidget(label, line, 0);
        grid->addWidget(path, line, 1);
        grid->addWidget(locate, line, 2);
        m_usermapsPaths.append(path);
        m_usermapsLocates.append(locate);
    }
    // Pages numbered from the count of folder rows onward get their spare height on their first
    // grid row.
    for (int page = folders.size(); page < grids.size(); ++page) {
        grids[page]->setRowStretch(0, 1);
    }

    // The tabs start on the logic's page; then a click goes to choosePage and the logic's
    // pageChanged moves the tabs.
    m_pages->setCurrentPage(logic.currentPage());
    connect(m_pages, &FlatTabs::pageChosen, &logic, &SourcePortsWindow::choosePage);
    connect(&logic, &SourcePortsWindow::pageChanged, m_pages, &FlatTabs::setCurrentPage);

    WindowBinding::bind(this, logic);
    // Fixed at the logic's size, in keeping with the fixed-size flag in kSettingsWindowFlags.
    setFixedSize(logic.designedSize());
    // With a null owner this does nothing.
    keepAbove(this, owner);
    closeOnEscape(this);
}

}  // namespace quorvane
