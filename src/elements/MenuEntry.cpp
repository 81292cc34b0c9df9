#include "elements/MenuEntry.h"

#include "elements/Change.h"

namespace quorvane {

void MenuEntry::setEnabled(bool enabled) {
    if (changeValue(m_enabled, enabled)) {
        Q_EMIT changed();
    }
}

void MenuEntry::setCheckable(bool checkable) {
    if (changeValue(m_checkable, checkable)) {
        Q_EMIT changed();
    }
}

void MenuEntry::setChecked(bool checked) {
    // Giving an entry a tick state makes it a switch.
    const bool becameCheckable = changeValue(m_checkable, true);
    if (changeValue(m_checked, checked) || becameCheckable) {
        Q_EMIT changed();
    }
}

MenuEntry* MenuEntry::add(const QString& caption, bool enabled) {
    auto* entry = new MenuEntry(caption, enabled, this);
    m_entries.append(entry);
    return entry;
}

MenuEntry* MenuEntry::find(const QString& caption) const {
    for (MenuEntry* entry : m_entries) {
        if (entry->caption() == caption) {
            return entry;
        }
    }
    return nullptr;
}

void MenuEntry::choose() {
    // A disabled entry, or one under a disabled menu, cannot be picked whatever the view lets
    // through.
    for (const MenuEntry* entry = this; entry != nullptr;
         entry = qobject_cast<const MenuEntry*>(entry->parent())) {
        if (!entry->m_enabled) {
            return;
        }
    }
    Q_EMIT chosen();
}

}  // namespace quorvane
