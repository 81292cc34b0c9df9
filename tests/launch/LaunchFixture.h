// The fake game installed as all three source ports of a program, each in a game folder of its
// own, with the program's configuration pointing at them; and waiting on the game it starts.
#pragma once

#include "core/ConfigStore.h"
#include "fakes/FakeGameRecord.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <optional>
#include <utility>

namespace quorvane::testing {

// Where one program's games live: "<root>/hduke-game/hduke" and so on, all the fake game; the
// user maps in "<root>/duke-maps" and "<root>/blood-maps".
class FakeGames {
  public:
    explicit FakeGames(QString root) : m_root(std::move(root)) {}

    // Installs the games and points the configuration at them.
    void install(ConfigStore& config, const QString& inGameNickname) const {
        for (const char* name : {"hduke", "netduke32", "nblood"}) {
            QDir().mkpath(folder(name));
            QFile::link(fakeGamePath(), executable(name));
        }
        QDir().mkpath(dukeMaps());
        QDir().mkpath(bloodMaps());
        const std::pair<const char*, QString> gamePaths[] = {
            {"hDuke Path", executable("hduke")},
            {"NetDuke32 Path", executable("netduke32")},
            {"nBlood Path", executable("nblood")}};
        for (const auto& [key, path] : gamePaths) {
            EXPECT_TRUE(
                config.writeText(QStringLiteral("GamePath"), QString::fromLatin1(key), path));
        }
        EXPECT_TRUE(config.writeText(QStringLiteral("Usermaps Directorys"),
                                     QStringLiteral("Duke3d Usermaps Path"), dukeMaps()));
        EXPECT_TRUE(config.writeText(QStringLiteral("Usermaps Directorys"),
                                     QStringLiteral("Blood Usermaps Path"), bloodMaps()));
        EXPECT_TRUE(config.writeText(QStringLiteral("Nicknames"),
                                     QStringLiteral("In-Game Nickname"), inGameNickname));
    }

    QString folder(const char* game) const {
        return QDir(m_root).filePath(QString::fromLatin1(game) + QStringLiteral("-game"));
    }
    QString executable(const char* game) const {
        return QDir(folder(game)).filePath(QString::fromLatin1(game));
    }
    QString dukeMaps() const { return QDir(m_root).filePath(QStringLiteral("duke-maps")); }
    QString bloodMaps() const { return QDir(m_root).filePath(QStringLiteral("blood-maps")); }

  private:
    QString m_root;
};

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline std::optional<QByteArray> bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// One fake game at a time, recording into the sandbox and held running until released.
class HeldGame {
  public:
    HeldGame(QString recordPath, QString holdPath)
        : m_recordPath(std::move(recordPath)),
          m_holdPath(std::move(holdPath)),
          m_environment(m_recordPath, m_holdPath) {}

    // The record of the game once it has started.
    std::optional<FakeGameRecord> waitForStart() {
        std::optional<FakeGameRecord> record;
        waitUntil([&] { return (record = readFakeGameRecord(m_recordPath)).has_value(); },
                  std::chrono::seconds(30));
        return record;
    }
    bool hasStarted() const { return QFile::exists(m_recordPath); }
    void release() { writeBytes(m_holdPath, {}); }
    bool hasEnded() const { return fakeGameEnded(m_recordPath); }
    // Ready for the next game.
    void reset() {
        QFile::remove(m_recordPath);
        QFile::remove(m_recordPath + QStringLiteral(".ended"));
        QFile::remove(m_holdPath);
    }

  private:
    QString m_recordPath;
    QString m_holdPath;
    FakeGameEnvironment m_environment;
};

}  // namespace quorvane::testing
