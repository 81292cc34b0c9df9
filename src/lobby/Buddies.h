// The player's buddies: nicknames the lobby lists first and in bold, whose sign-in it reports,
// and whose rooms stand out. The master server does not keep nicknames unique, so a buddy is a
// nickname and nothing more: anyone signed in under it counts. Kept in our own section of
// "quorv.cfg", one comma-separated key (a nickname the master accepts holds no ",").
#pragma once

#include <QObject>
#include <QStringList>

namespace quorvane {

class ConfigStore;

class Buddies : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kKey = "Buddies";
    // The file is the player's, but a hand-edited one must not make every list update slow.
    static constexpr qsizetype kMaxBuddies = 500;

    explicit Buddies(ConfigStore& config, QObject* parent = nullptr);

    // As stored, in the order they were added.
    QStringList list() const;
    bool isEmpty() const { return list().isEmpty(); }
    bool contains(const QString& nickname) const;
    // False (and nothing changes) for a nickname the master server would not accept, one that
    // is a buddy already, or once the list is full.
    bool add(const QString& nickname);
    bool remove(const QString& nickname);

    // nicknames with the buddies moved to the front, each part in its own order.
    QStringList buddiesFirst(const QStringList& nicknames) const;
    // The buddies in current that are not in previous, each named once.
    QStringList signedIn(const QStringList& previous, const QStringList& current) const;

  Q_SIGNALS:
    void changed();

  private:
    bool store(const QStringList& buddies);

    ConfigStore& m_config;
};

}  // namespace quorvane
