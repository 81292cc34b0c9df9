/*
 * Holds the rooms-list filter: a chosen game, a chosen source port and three hide toggles, loaded
 * from the config on construction and saved on each change. accepts judges one row from its cells
 * and privacy flag; acceptsRow gathers those cells from a Table and treats the padlock image as
 * private; shownText counts accepted rows for a status line. Each setter stores only a real
 * change, then apply saves and emits changed, which the menu entries made by addMenuEntries use to
 * redraw their ticks.
 */
#include "lobby/RoomFilter.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "elements/MenuEntry.h"
#include "elements/Table.h"
#include "lobby/RoomsList.h"

namespace quorvane {

namespace {

// Keys in the kQuorvane config section; renaming one loses the saved choice.
const QString kGameKey = QStringLiteral("Rooms Game");
const QString kSourcePortKey = QStringLiteral("Rooms Source Port");
const QString kHideFullKey = QStringLiteral("Hide Full Rooms");
const QString kHidePrivateKey = QStringLiteral("Hide Private Rooms");
const QString kHideInGameKey = QStringLiteral("Hide Rooms In Game");

// "n/m" with n at or past m; a count the row does not read as one is never full.
bool isFull(const QString& players) {
    // "3/8" splits into two parts; "3" or "1/2/3" do not, and count as not full.
    const QStringList parts = players.split(u'/');
    if (parts.size() != 2) {
        return false;
    }
    bool inRoom = false;
    bool places = false;
    const int count = parts[0].toInt(&inRoom);
    const int max = parts[1].toInt(&places);
    // max > 0 keeps "0/0" from reading as full; "8/8" and "9/8" are full, "abc/8" is not, as the
    // first toInt fails.
    return inRoom && places && max > 0 && count >= max;
}

// A saved choice that is no longer offered counts as none, so no stale value hides every room.
QString offered(const QString& value, const QStringList& choices) {
    return choices.contains(value) ? value : QString();
}

}  // namespace

const QStringList& RoomFilter::games() {
    // accepts compares whole strings, so each entry must equal the text the table shows in its
    // column exactly.
    static const QStringList kGames{QStringLiteral("Duke Nukem 3D"), QStringLiteral("Blood Game")};
    return kGames;
}

const QStringList& RoomFilter::sourcePorts() {
    static const QStringList kPorts{QStringLiteral("hDuke"), QStringLiteral("NetDuke32"),
                                    QStringLiteral("NBlood")};
    return kPorts;
}

RoomFilter::RoomFilter(ConfigStore& config, QObject* parent) : QObject(parent), m_config(config) {
    load();
}

bool RoomFilter::accepts(const QStringList& cells, bool isPrivate) const {
    // A missing cell reads as empty, so a short row fails a set game or port filter, is never full
    // and is never in game.
    const auto cell = [&cells](int column) {
        return column < cells.size() ? cells[column] : QString();
    };
    if (!m_game.isEmpty() && cell(kGameColumn) != m_game) {
        return false;
    }
    if (!m_sourcePort.isEmpty() && cell(kSourcePortColumn) != m_sourcePort) {
        return false;
    }
    if (m_hidePrivate && isPrivate) {
        return false;
    }
    if (m_hideFull && isFull(cell(kPlayersColumn))) {
        return false;
    }
    // Only the exact text "Yes" counts as in game.
    return !(m_hideInGame && cell(kInGameColumn) == QLatin1String("Yes"));
}

bool RoomFilter::acceptsRow(const Table& rooms, int row) const {
    QStringList cells;
    for (int column = 0; column < rooms.columnCount(); ++column) {
        cells.append(rooms.cell(row, column));
    }
    return accepts(cells, rooms.image(row) == kPadlockImage);
}

bool RoomFilter::isActive() const {
    return !m_game.isEmpty() || !m_sourcePort.isEmpty() || m_hideFull || m_hidePrivate ||
           m_hideInGame;
}

QString RoomFilter::shownText(const Table& rooms) const {
    if (!isActive()) {
        return {};
    }
    int shown = 0;
    for (int row = 0; row < rooms.rowCount(); ++row) {
        shown += acceptsRow(rooms, row) ? 1 : 0;
    }
    // When every row passes, no text is shown even though a filter is set: 5 of 5 gives nothing, 3
    // of 5 gives "3 of 5 rooms shown".
    if (shown == rooms.rowCount()) {
        return {};
    }
    return QStringLiteral("%1 of %2 rooms shown").arg(shown).arg(rooms.rowCount());
}

void RoomFilter::setGame(const QString& game) {
    // An unknown or empty value means all games; setting the current value again neither saves nor
    // emits.
    const QString value = offered(game, games());
    if (value != m_game) {
        m_game = value;
        apply();
    }
}

void RoomFilter::setSourcePort(const QString& sourcePort) {
    const QString value = offered(sourcePort, sourcePorts());
    if (value != m_sourcePort) {
        m_sourcePort = value;
        apply();
    }
}

void RoomFilter::setHideFull(bool hide) {
    if (hide != m_hideFull) {
        m_hideFull = hide;
        apply();
    }
}

void RoomFilter::setHidePrivate(bool hide) {
    if (hide != m_hidePrivate) {
        m_hidePrivate = hide;
        apply();
    }
}

void RoomFilter::setHideInGame(bool hide) {
    if (hide != m_hideInGame) {
        m_hideInGame = hide;
        apply();
    }
}

void RoomFilter::addMenuEntries(MenuEntry& view) {
    // One choice of several: picking an entry ticks it and clears its neighbours.
    const auto addChoices = [this](MenuEntry& menu, const QString& allCaption,
                                   const QStringList& values,
                                   const QString& (RoomFilter::*current)() const,
                                   void (RoomFilter::*set)(const QString&)) {
        // Entry 0 is the "all" entry with an empty value, which matches an unset filter.
        QVector<QPair<MenuEntry*, QString>> entries;
        entries.append({menu.add(allCaption), QString()});
        for (const QString& value : values) {
            entries.append({menu.add(value), value});
        }
        // Each entry's value is compared with the current one; values are distinct and the current
        // one is always offered or empty, so exactly one entry ends up checked.
        const auto tick = [this, entries, current] {
            for (const auto& [entry, value] : entries) {
                entry->setChecked((this->*current)() == value);
            }
        };
        for (const auto& [entry, value] : entries) {
            // value is copied in, because entries is local to addChoices and is gone once it
            // returns.
            connect(entry, &MenuEntry::chosen, this,
                    [this, set, value = value] { (this->*set)(value); });
        }
        // With the menu as context, the connection ends when the menu is destroyed.
        connect(this, &RoomFilter::changed, &menu, tick);
        tick();
    };
    addChoices(*view.add(QStringLiteral("Game")), QStringLiteral("All games"), games(),
               &RoomFilter::game, &RoomFilter::setGame);
    addChoices(*view.add(QStringLiteral("Source port")), QStringLiteral("All source ports"),
               sourcePorts(), &RoomFilter::sourcePort, &RoomFilter::setSourcePort);

    const auto addToggle = [this, &view](const QString& caption,
                                         bool (RoomFilter::*current)() const,
                                         void (RoomFilter::*set)(bool)) {
        MenuEntry* entry = view.add(caption);
        entry->setChecked((this->*current)());
        connect(entry, &MenuEntry::chosen, this,
                [this, current, set] { (this->*set)(!(this->*current)()); });
        connect(this, &RoomFilter::changed, entry,
                [this, entry, current] { entry->setChecked((this->*current)()); });
    };
    addToggle(QStringLiteral("Hide full rooms"), &RoomFilter::hidesFull, &RoomFilter::setHideFull);
    addToggle(QStringLiteral("Hide private rooms"), &RoomFilter::hidesPrivate,
              &RoomFilter::setHidePrivate);
    addToggle(QStringLiteral("Hide rooms in game"), &RoomFilter::hidesInGame,
              &RoomFilter::setHideInGame);
}

void RoomFilter::load() {
    m_game = offered(m_config.readText(configsection::kQuorvane, kGameKey, QString()), games());
    m_sourcePort = offered(m_config.readText(configsection::kQuorvane, kSourcePortKey, QString()),
                           sourcePorts());
    m_hideFull = m_config.readBool(configsection::kQuorvane, kHideFullKey, false);
    m_hidePrivate = m_config.readBool(configsection::kQuorvane, kHidePrivateKey, false);
    m_hideInGame = m_config.readBool(configsection::kQuorvane, kHideInGameKey, false);
}

void RoomFilter::save() {
    // A filter that cannot be remembered still applies for this run.
    static_cast<void>(m_config.writeText(configsection::kQuorvane, kGameKey, m_game));
    static_cast<void>(m_config.writeText(configsection::kQuorvane, kSourcePortKey, m_sourcePort));
    static_cast<void>(m_config.writeBool(configsection::kQuorvane, kHideFullKey, m_hideFull));
    static_cast<void>(m_config.writeBool(configsection::kQuorvane, kHidePrivateKey, m_hidePrivate));
    static_cast<void>(m_config.writeBool(configsection::kQuorvane, kHideInGameKey, m_hideInGame));
}

void RoomFilter::apply() {
    // Saved before the signal, so handlers of changed run with the config already written.
    save();
    Q_EMIT changed();
}

}  // namespace quorvane
