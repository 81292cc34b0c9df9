// What the player asked the rooms list to leave out: rooms of another game or source port, full
// rooms, private rooms, rooms in game. Chosen from the main window's "View" menu, remembered in
// our own section of "quorv.cfg", and applied to each row as it is shown; the rows themselves
// stay as the server sent them, so a filter taken off shows them again at once.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quorvane {

class ConfigStore;
class MenuEntry;
class Table;

class RoomFilter : public QObject {
    Q_OBJECT
  public:
    // The values of the rooms list's "Game" and "Source Port" cells a filter keeps; empty: all.
    static const QStringList& games();        // "Duke Nukem 3D", "Blood Game"
    static const QStringList& sourcePorts();  // "hDuke", "NetDuke32", "NBlood"

    explicit RoomFilter(ConfigStore& config, QObject* parent = nullptr);

    // Whether a row of the rooms list (its cells, as RoomsColumn orders them) is shown.
    bool accepts(const QStringList& cells, bool isPrivate) const;
    bool acceptsRow(const Table& rooms, int row) const;
    bool isActive() const;
    // "12 of 30 rooms shown" while a filter hides any of the table's rooms; empty otherwise.
    QString shownText(const Table& rooms) const;

    const QString& game() const { return m_game; }
    const QString& sourcePort() const { return m_sourcePort; }
    bool hidesFull() const { return m_hideFull; }
    bool hidesPrivate() const { return m_hidePrivate; }
    bool hidesInGame() const { return m_hideInGame; }

    void setGame(const QString& game);
    void setSourcePort(const QString& sourcePort);
    void setHideFull(bool hide);
    void setHidePrivate(bool hide);
    void setHideInGame(bool hide);

    // Adds the filter's entries under the "View" menu, ticked as the filter stands.
    void addMenuEntries(MenuEntry& view);

  Q_SIGNALS:
    void changed();

  private:
    void load();
    void save();
    void apply();

    ConfigStore& m_config;
    QString m_game;
    QString m_sourcePort;
    bool m_hideFull = false;
    bool m_hidePrivate = false;
    bool m_hideInGame = false;
};

}  // namespace quorvane
