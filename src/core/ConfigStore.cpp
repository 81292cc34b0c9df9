#include "core/ConfigStore.h"

#include "core/FileLock.h"

#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string>

namespace quorvane {

namespace {

// A write of this small file takes milliseconds; a writer that waits longer than this for
// another copy of the program gives up rather than freeze the window.
constexpr std::chrono::milliseconds kLockWait{3000};

// Loads the file into `ini`. A missing file is an empty one; an unreadable one is an error.
bool load(const QString& path, CSimpleIniA& ini) {
    QFile file(path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = file.readAll();
    return ini.LoadData(data.constData(), static_cast<size_t>(data.size())) >= 0;
}

}  // namespace

bool ConfigStore::exists() const {
    return QFileInfo(m_path).isFile();
}

QString ConfigStore::readText(const QString& section, const QString& key,
                              const QString& defaultValue) const {
    // Readers take no lock: a write replaces the file in one rename, so a reader always sees a
    // whole file, old or new. The lock only keeps writers from losing each other's keys.
    CSimpleIniA ini;
    if (!load(m_path, ini)) {
        return defaultValue;
    }
    const char* value =
        ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return value != nullptr ? QString::fromUtf8(value) : defaultValue;
}

bool ConfigStore::readBool(const QString& section, const QString& key, bool defaultValue) const {
    const QString text = readText(section, key, QString());
    bool isNumber = false;
    const qlonglong number = text.trimmed().toLongLong(&isNumber, 10);
    if (!isNumber) {
        return defaultValue;
    }
    return number != 0;
}

bool ConfigStore::writeText(const QString& section, const QString& key, const QString& value) {
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
        return false;
    }
    FileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWait)) {
        return false;
    }
    CSimpleIniA ini;
    if (!load(m_path, ini)) {
        return false;  // never replace a file we could not read: its other keys would be lost
    }
    if (ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                     value.toUtf8().constData()) < 0) {
        return false;
    }
    // Other readers of the file expect "key=value" exactly, with no blanks around the "=".
    ini.SetSpaces(false);
    std::string data;
    if (ini.Save(data) < 0) {
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(data.data(), static_cast<qint64>(data.size())) !=
        static_cast<qint64>(data.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ConfigStore::writeBool(const QString& section, const QString& key, bool value) {
    return writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace quorvane
