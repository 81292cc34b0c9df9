/*
 * Keeps the chat-times choice. It is read from the Quorvane section at construction, toggled by
 * its menu entry, then written back and announced through changed.
 */
#include "shell/LogOptions.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "elements/MenuEntry.h"

namespace quorvane {

namespace {
const QString kTimesKey = QStringLiteral("Chat Times");
}

LogOptions::LogOptions(ConfigStore& config, MenuEntry& menuBar, QObject* parent)
    : QObject(parent),
      m_config(config),
      m_showTimes(config.readBool(configsection::kQuorvane, kTimesKey, false)) {
    MenuEntry* view = menuBar.find(QStringLiteral("View"));
    // Without a "View" menu, the entry goes on the menu bar itself.
    m_entry = (view ? view : &menuBar)->add(QString::fromLatin1(kMenuCaption));
    m_entry->setChecked(m_showTimes);
    connect(m_entry, &MenuEntry::chosen, this, [this] { setShowTimes(!m_showTimes); });
}

void LogOptions::setShowTimes(bool show) {
    // An unchanged value writes nothing and emits no changed.
    if (show == m_showTimes) {
        return;
    }
    m_showTimes = show;
    m_entry->setChecked(show);
    // A choice that cannot be remembered still holds for this run.
    static_cast<void>(m_config.writeBool(configsection::kQuorvane, kTimesKey, show));
    Q_EMIT changed();
}

}  // namespace quorvane
