// One entry of a window's menu bar, with the entries under it. A top-level entry is a menu
// ("Action"), the leaves are the commands; choosing a leaf emits chosen(). A leaf given a
// checked state shows a tick; whoever handles chosen() decides the new state.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

namespace quorvane {

class MenuEntry : public QObject {
    Q_OBJECT
  public:
    explicit MenuEntry(QString caption, bool enabled = true, QObject* parent = nullptr)
        : QObject(parent), m_caption(std::move(caption)), m_enabled(enabled) {}

    const QString& caption() const { return m_caption; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // An entry that is a switch shows a tick while it is on; setting its state makes it one.
    bool isCheckable() const { return m_checkable; }
    bool isChecked() const { return m_checked; }
    void setCheckable(bool checkable);
    void setChecked(bool checked);

    // The new entry is owned by this one.
    MenuEntry* add(const QString& caption, bool enabled = true);
    const QVector<MenuEntry*>& entries() const { return m_entries; }
    MenuEntry* find(const QString& caption) const;

    // Called by the view (or a test) when the user picks this entry.
    void choose();

  Q_SIGNALS:
    void changed();
    void chosen();

  private:
    QString m_caption;
    bool m_enabled = true;
    bool m_checkable = false;
    bool m_checked = false;
    QVector<MenuEntry*> m_entries;
};

}  // namespace quorvane
