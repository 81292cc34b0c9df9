/*
 * Helpers for tests that start the fake game. They give the game's path, which is fixed when the
 * tests are built, and parse the record file it writes: lines of "key value" for the working
 * folder, arguments, files and a hex netlist. They also read every .txt record in a folder and
 * check a record's ".ended" marker. FakeGameEnvironment sets the record and hold variables for as
 * long as it lives.
 */
#include "fakes/FakeGameRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvane::testing {

namespace {
const char kRecordVariable[] = "QUORVANE_FAKE_GAME_RECORD";
const char kHoldVariable[] = "QUORVANE_FAKE_GAME_HOLD";
}  // namespace

QString fakeGamePath() {
    return QStringLiteral(QUORVANE_FAKE_GAME);
}

std::optional<FakeGameRecord> readFakeGameRecord(const QString& recordPath) {
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    FakeGameRecord record;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Each line splits at its first blank. The trailing empty line after the last newline
        // gives an empty key that matches nothing.
        const qsizetype blank = line.indexOf(' ');
        const QByteArray key = line.left(blank);
        const QString value = QString::fromUtf8(line.mid(blank + 1));
        // A repeated "cwd" keeps the last value, while "arg" and "file" lines build their lists in
        // file order.
        if (key == "cwd") {
            record.workingFolder = value;
        } else if (key == "arg") {
            record.arguments << value;
        } else if (key == "file") {
            record.files << value;
        } else if (key == "netlist") {
            // The netlist is hex-decoded, and it is set whenever a "netlist" line is present, even
            // an empty one.
            record.netlist = QByteArray::fromHex(line.mid(blank + 1));
        }
    }
    return record;
}

QMap<QString, FakeGameRecord> readFakeGameRecords(const QString& folder) {
    QMap<QString, FakeGameRecord> records;
    const QDir dir(folder);
    // Only regular files named *.txt count; any that cannot be opened are skipped. Records are
    // keyed by their full path.
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (auto record = readFakeGameRecord(dir.filePath(name))) {
            records.insert(dir.filePath(name), *record);
        }
    }
    return records;
}

bool fakeGameEnded(const QString& recordPath) {
    return QFileInfo::exists(recordPath + QStringLiteral(".ended"));
}

FakeGameEnvironment::FakeGameEnvironment(const QString& recordPath, const QString& holdPath) {
    qputenv(kRecordVariable, recordPath.toUtf8());
    // An empty holdPath removes the hold variable, so a value left in the environment does not
    // hold the games started now.
    if (holdPath.isEmpty()) {
        qunsetenv(kHoldVariable);
    } else {
        qputenv(kHoldVariable, holdPath.toUtf8());
    }
}

// Both variables are removed, whatever values they had before this object set them.
FakeGameEnvironment::~FakeGameEnvironment() {
    qunsetenv(kRecordVariable);
    qunsetenv(kHoldVariable);
}

}  // namespace quorvane::testing
