// What the fake game program (fakes/game/FakeGame.cpp) wrote down at its start, and how a test
// points it at a record file and holds it running.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane::testing {

// The fake game's executable, built beside the tests.
QString fakeGamePath();

struct FakeGameRecord {
    QString workingFolder;
    QStringList arguments;
    QStringList files;  // the regular files in the working folder, sorted
    std::optional<QByteArray> netlist;
};

// None while the game has not written it yet.
std::optional<FakeGameRecord> readFakeGameRecord(const QString& recordPath);
// The records the games wrote into a folder (see FakeGameEnvironment), by record path.
QMap<QString, FakeGameRecord> readFakeGameRecords(const QString& folder);
// Whether the game that writes this record has ended.
bool fakeGameEnded(const QString& recordPath);

// Sets the fake game's environment for the games started while it lives, and restores it.
// recordPath may be a folder: each game then writes a record of its own in it.
class FakeGameEnvironment {
  public:
    FakeGameEnvironment(const QString& recordPath, const QString& holdPath);
    ~FakeGameEnvironment();
    FakeGameEnvironment(const FakeGameEnvironment&) = delete;
    FakeGameEnvironment& operator=(const FakeGameEnvironment&) = delete;
};

}  // namespace quorvane::testing
