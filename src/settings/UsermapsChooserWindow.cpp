/*
 * Picks a user-map folder where the system offers no folder picker. A drive list, filled from the
 * roots a lister returns, picks the top of the tree. The tree moves the selection through
 * selectFolder, and selectionMoved tells the tree when the logic moves it instead. open must come
 * first, because it fills the drives and places the start folder. Save or the close box then shows
 * the Source Ports window again and gives it the field's text.
 */
#include "settings/UsermapsChooserWindow.h"

#include "settings/SourcePortsWindow.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace quorvane {

namespace {

// Both paths are compared after cleanPath and without regard to case. A root that keeps a trailing
// slash, such as "/", matches by plain prefix. Any other root matches only itself or itself
// followed by "/", so "/mnt/ab" is not under "/mnt/a". An empty root holds nothing.
bool isUnder(const QString& path, const QString& root) {
    if (root.isEmpty()) {
        return false;
    }
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanRoot.endsWith(QLatin1Char('/'))) {
        return cleanPath.startsWith(cleanRoot, Qt::CaseInsensitive);
    }
    return cleanPath.compare(cleanRoot, Qt::CaseInsensitive) == 0 ||
           cleanPath.startsWith(cleanRoot + QLatin1Char('/'), Qt::CaseInsensitive);
}

}  // namespace

// An empty lister falls back to systemRoots.
UsermapsChooserWindow::UsermapsChooserWindow(SourcePortsWindow& sourcePorts, RootLister roots,
                                             QObject* parent)
    : WindowLogic(QString::fromLatin1(kTitle), QSize(600, 459), parent),
      m_sourcePorts(sourcePorts),
      m_roots(roots ? std::move(roots) : RootLister(&UsermapsChooserWindow::systemRoots)) {
    // The folder is set only by the drive list and the tree, never typed in.
    m_folder.setReadOnly(true);
    // Picking a drive moves the selection to that drive's root and tells the tree to follow.
    connect(&m_drives, &ChoiceList::chosenByUser, this, [this](int) {
        selectFolder(driveRoot());
        Q_EMIT selectionMoved(m_selected);
    });
}

// Keeps each valid, ready volume outside /proc, /sys, /dev and /run once, then sorts them. With
// none left, the drive list still gets the file system's root.
QStringList UsermapsChooserWindow::systemRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The kernel's own file systems hold no user maps.
        static const QStringList kSystemOnly = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                                QStringLiteral("/dev"), QStringLiteral("/run")};
        const bool systemOnly =
            std::any_of(kSystemOnly.begin(), kSystemOnly.end(),
                        [&root](const QString& top) { return isUnder(root, top); });
        if (volume.isValid() && volume.isReady() && !systemOnly && !roots.contains(root)) {
            roots.append(root);
        }
    }
    std::sort(roots.begin(), roots.end());
    if (roots.isEmpty()) {
        roots.append(QDir::rootPath());
    }
    return roots;
}

// Empty when no entry is chosen or the choice is out of range, and isUnder then matches nothing.
QString UsermapsChooserWindow::driveRoot() const {
    const int chosen = m_drives.chosen();
    return chosen >= 0 && chosen < m_drives.entries().size() ? m_drives.entries()[chosen]
                                                             : QString();
}

void UsermapsChooserWindow::fillDrives(const QString& startFolder) {
    const QStringList roots = m_roots();
    // The deepest mount point that holds the start folder is its drive.
    int chosen = roots.isEmpty() ? -1 : 0;
    // The longest root that holds the start folder wins. With roots "/" and "/home" and start
    // "/home/me/maps", index 0 is kept for "/" and then replaced by "/home". With no roots, the
    // loop does not run.
    for (int i = 0; i < roots.size(); ++i) {
        if (!startFolder.isEmpty() && isUnder(QDir::fromNativeSeparators(startFolder), roots[i]) &&
            roots[i].size() >= roots[chosen].size()) {
            chosen = i;
        }
    }
    m_drives.setEntries(roots, chosen);
}

void UsermapsChooserWindow::open(const QString& startFolder) {
    fillDrives(startFolder);
    const QString start = QDir::fromNativeSeparators(startFolder);
    // A start folder that is not on the chosen drive falls back to that drive's root.
    selectFolder(!start.isEmpty() && isUnder(start, driveRoot()) ? start : driveRoot());
    Q_EMIT selectionMoved(m_selected);
    show();
}

void UsermapsChooserWindow::selectFolder(const QString& folder) {
    m_selected = QDir::cleanPath(folder);
    m_folder.setText(QDir::toNativeSeparators(m_selected));
}

void UsermapsChooserWindow::onActivated() {
    m_folder.setText(QDir::toNativeSeparators(m_selected));
}

void UsermapsChooserWindow::pressSave() {
    // A press while the window is hidden hands nothing back.
    if (!isShown()) {
        return;
    }
    handBack();
    close();
}

bool UsermapsChooserWindow::onCloseRequested() {
    handBack();
    return true;
}

// What goes back is the field's text, in native separators, and it goes after the Source Ports
// window is shown again.
void UsermapsChooserWindow::handBack() {
    m_sourcePorts.show();
    m_sourcePorts.receiveChosenUsermapsFolder(m_folder.text());
}

}  // namespace quorvane
