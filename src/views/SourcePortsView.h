// The "Source Ports" window: a flat tab button per page; on the game pages a row per source port
// (tick box, read-only path, "Locate") and, at the foot, the page's user-map folder row.
#pragma once

#include <QVector>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorvane {

class FlatTabs;
class SourcePortsWindow;

class SourcePortsView : public QWidget {
    Q_OBJECT
  public:
    // owner: the main window, which this window stays above.
    explicit SourcePortsView(SourcePortsWindow& logic, QWidget* owner = nullptr);

    FlatTabs* pages() const { return m_pages; }
    QCheckBox* portTickBox(int row) const { return m_portTickBoxes.at(row); }
    QLineEdit* portPathField(int row) const { return m_portPaths.at(row); }
    QPushButton* portLocateButton(int row) const { return m_portLocates.at(row); }
    QLineEdit* usermapsField(int row) const { return m_usermapsPaths.at(row); }
    QPushButton* usermapsLocateButton(int row) const { return m_usermapsLocates.at(row); }

  private:
    FlatTabs* m_pages = nullptr;
    QVector<QCheckBox*> m_portTickBoxes;
    QVector<QLineEdit*> m_portPaths;
    QVector<QPushButton*> m_portLocates;
    QVector<QLineEdit*> m_usermapsPaths;
    QVector<QPushButton*> m_usermapsLocates;
};

}  // namespace quorvane
