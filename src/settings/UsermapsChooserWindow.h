// "Choose a Usermaps location": a drive (mount point) selector over a folder tree, for picking a
// user-map folder where the system offers no folder picker. "Save", like the close box, hands
// the selected folder back to the "Source Ports" window.
#pragma once

#include "elements/Button.h"
#include "elements/ChoiceList.h"
#include "elements/Field.h"
#include "elements/WindowLogic.h"

#include <QStringList>

#include <functional>

namespace quorvane {

class SourcePortsWindow;

class UsermapsChooserWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Choose a Usermaps location";
    // Lists the roots the drive selector offers; tests give their own.
    using RootLister = std::function<QStringList()>;

    explicit UsermapsChooserWindow(SourcePortsWindow& sourcePorts, RootLister roots = {},
                                   QObject* parent = nullptr);

    ChoiceList& drives() { return m_drives; }
    Field& folderField() { return m_folder; }
    Button& saveButton() { return m_save; }

    // Where the tree starts: the chosen drive's root.
    QString driveRoot() const;
    const QString& selectedFolder() const { return m_selected; }

    // Shows the window on the drive that holds startFolder, with that folder selected (the
    // drive's root when it is empty).
    void open(const QString& startFolder);
    // The tree's selection changed.
    void selectFolder(const QString& folder);
    void pressSave();

    // The mounted file systems' roots ("/" first), or the drives on Windows.
    static QStringList systemRoots();

  Q_SIGNALS:
    // The logic moved the selection (a new drive, a start folder); the tree follows.
    void selectionMoved(const QString& folder);

  protected:
    void onActivated() override;
    bool onCloseRequested() override;

  private:
    void fillDrives(const QString& startFolder);
    void handBack();

    SourcePortsWindow& m_sourcePorts;
    RootLister m_roots;
    ChoiceList m_drives;
    Field m_folder;
    Button m_save{QStringLiteral("Save")};
    QString m_selected;
};

}  // namespace quorvane
