/*
 * Runs the Source Ports window. Each source port row has a tick box, a read-only path and a Locate
 * button, and each user-map row has a read-only path. m_ports and m_usermaps follow sourcePortRows
 * and usermapsRows, so index i is the same row in both. Ticking a box enables its path and Locate.
 * Locating a user-map folder uses the system folder dialog, or, where there is none, closes this
 * window and asks a separate chooser, whose answer comes back through receiveChosenUsermapsFolder.
 * Each pick is saved at once.
 */
#include "settings/SourcePortsWindow.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "settings/SourcePortRows.h"

#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>

namespace quorvane {

namespace {

// On Windows the answer depends on the running system's major version; every other system is
// treated as having a picker.
bool systemHasFolderPicker() {
#ifdef Q_OS_WIN
    return SourcePortsWindow::windowsHasFolderPicker(
        QOperatingSystemVersion::current().majorVersion());
#else
    return true;
#endif
}

// Outside Windows the Locate filter also accepts the executable's name without ".exe".
constexpr bool kAcceptNamesWithoutExe =
#ifdef Q_OS_WIN
    false;
#else
    true;
#endif

QString folderOf(const QString& path) {
    // The Locate dialog opens in the folder of the current path; an empty path gives no starting
    // folder.
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// Paths are stored in the system's own form, a folder without a trailing separator (cleanPath
// keeps one only on a root), as the launches join file names onto it.
QString storedPath(const QString& path) {
    // On Windows, for example, "C:/Games//hduke/" becomes "C:\Games\hduke".
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

}  // namespace

bool SourcePortsWindow::windowsHasFolderPicker(int majorVersion) {
    // Windows 10 is the first with major version 10; 7, 8 and 8.1 all report 6 and get the
    // chooser window.
    return majorVersion > 7;
}

SourcePortsWindow::SourcePortsWindow(ConfigStore& config, Dialogs& dialogs, MenuEntry& mainMenuBar,
                                     Lobby& lobby, QObject* parent)
    : SettingsWindow(QString::fromLatin1(kTitle), QSize(594, 461), config, mainMenuBar, lobby,
                     parent),
      m_dialogs(dialogs),
      m_hasFolderPicker(systemHasFolderPicker()) {
    // Each row's index is its position in sourcePortRows, and the tick box handler captures it.
    // applyEnablingRule runs once here so the enabled state matches the box from the start.
    for (const SourcePortRow& row : sourcePortRows()) {
        auto elements = std::make_unique<PortElements>(row.caption);
        elements->path.setReadOnly(true);
        const int index = static_cast<int>(m_ports.size());
        // Loading a box applies the rule as much as a click does.
        connect(&elements->tickBox, &TickBox::changed, this,
                [this, index] { applyEnablingRule(index); });
        m_ports.push_back(std::move(elements));
        applyEnablingRule(index);
    }
    // There is one read-only field per user-map row, indexed in the same order as usermapsRows.
    for (int i = 0; i < usermapsRows().size(); ++i) {
        auto elements = std::make_unique<UsermapsElements>();
        elements->path.setReadOnly(true);
        m_usermaps.push_back(std::move(elements));
    }
}

SourcePortsWindow::~SourcePortsWindow() = default;

void SourcePortsWindow::applyEnablingRule(int row) {
    PortElements& port = *m_ports.at(row);
    const bool enabled = port.tickBox.isTicked();
    port.path.setEnabled(enabled);
    port.locate.setEnabled(enabled);
}

void SourcePortsWindow::choosePage(int page) {
    // An out-of-range page or the current page is ignored, so pageChanged is emitted only on a
    // real change.
    if (page < 0 || page >= sourcePortPages().size() || page == m_currentPage) {
        return;
    }
    m_currentPage = page;
    Q_EMIT pageChanged(page);
}

void SourcePortsWindow::onClosed() {
    if (m_handingOverToChooser) {
        // The chooser comes back here; the main window stays locked meanwhile.
        return;
    }
    SettingsWindow::onClosed();
}

void SourcePortsWindow::load() {
    const auto& rows = sourcePortRows();
    for (int i = 0; i < rows.size(); ++i) {
        PortElements& port = *m_ports[i];
        port.path.setText(
            m_config.readText(configsection::kGamePath, rows[i].pathKey, port.path.text()));
        port.tickBox.setTicked(
            m_config.readBool(configsection::kGamePath, rows[i].tickBoxKey, false));
    }
    const auto& folders = usermapsRows();
    for (int i = 0; i < folders.size(); ++i) {
        Field& field = m_usermaps[i]->path;
        field.setText(m_config.readText(configsection::kUsermaps, folders[i].key, field.text()));
    }
    // Indexes 0 and 1 are the Duke Nukem 3D and Blood rows in usermapsRows order.
    m_publishedDuke3d = m_usermaps[0]->path.text();
    m_publishedBlood = m_usermaps[1]->path.text();
}

void SourcePortsWindow::refreshPublishedFolders() {
    // Reloads only when the file exists; otherwise the fields stay as they are.
    if (m_config.exists()) {
        load();
    }
}

void SourcePortsWindow::save() {
    // Failures are not reported: the join and create-room checks find a missing path.
    const auto& rows = sourcePortRows();
    for (int i = 0; i < rows.size(); ++i) {
        const PortElements& port = *m_ports[i];
        static_cast<void>(m_config.writeBool(configsection::kGamePath, rows[i].tickBoxKey,
                                             port.tickBox.isTicked()));
        static_cast<void>(
            m_config.writeText(configsection::kGamePath, rows[i].pathKey, port.path.text()));
    }
    const auto& folders = usermapsRows();
    for (int i = 0; i < folders.size(); ++i) {
        const QString& folder = m_usermaps[i]->path.text();
        static_cast<void>(m_config.writeText(configsection::kUsermaps, folders[i].key, folder));
        if (i == 0) {
            m_publishedDuke3d = folder;
        }
    }
}

void SourcePortsWindow::keepPicked(Field& field, const QString& path) {
    field.setText(path);
    // Coming back from the dialog activates the window again, and its load step would read the
    // value saved when the dialog took the focus: store the pick at once so it survives.
    if (isShown()) {
        save();
    }
}

void SourcePortsWindow::pressLocatePort(int row) {
    // Out-of-range rows are ignored, and so are rows whose box is unticked, since Locate follows
    // the box.
    if (row < 0 || row >= portRowCount() || !m_ports[row]->locate.isEnabled()) {
        return;
    }
    const SourcePortRow& port = sourcePortRows()[row];
    m_dialogs.chooseOpenFile(QStringLiteral("Locate ") + port.caption,
                             folderOf(m_ports[row]->path.text()),
                             toQtFileFilter(port.fileFilter, kAcceptNamesWithoutExe),
                             [this, row, showing = showing()](std::optional<QString> path) {
                                 if (path && !path->isEmpty() && isShowing(showing)) {
                                     keepPicked(m_ports[row]->path, storedPath(*path));
                                 }
                             });
}

void SourcePortsWindow::pressLocateUsermaps(int row) {
    if (row < 0 || row >= usermapsRowCount()) {
        return;
    }
    const QString current = m_usermaps[row]->path.text();
    // Values are saved before the window closes. The flag, set only around close(), makes onClosed
    // skip restoring the main controls, so they stay disabled until the chooser hands back.
    if (!m_hasFolderPicker) {
        save();
        m_handingOverToChooser = true;
        close();
        m_handingOverToChooser = false;
        Q_EMIT usermapsChooserRequested(current);
        return;
    }
    m_dialogs.chooseFolder(QStringLiteral("User maps directory"), current,
                           [this, row, showing = showing()](std::optional<QString> folder) {
                               if (folder && !folder->isEmpty() && isShowing(showing)) {
                                   keepPicked(m_usermaps[row]->path, storedPath(*folder));
                               }
                           });
}

void SourcePortsWindow::receiveChosenUsermapsFolder(const QString& folder) {
    // An empty folder keeps the stored value.
    if (folder.isEmpty()) {
        return;
    }
    for (int i = 0; i < usermapsRowCount(); ++i) {
        // The folder goes to the user-map row of the page currently chosen, so on page 1 it sets
        // the Blood folder. Pages 3 and 4 have no such row, and a folder received there is
        // dropped.
        if (usermapsRows()[i].page == m_currentPage) {
            keepPicked(m_usermaps[i]->path, storedPath(folder));
            return;
        }
    }
}

}  // namespace quorvane
