#include "launch/GameLaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace quorvane {

GameLaunch::GameLaunch(LaunchPlan plan, CompatibilityFileMark& yangMark, QObject* parent)
    : QObject(parent), m_plan(std::move(plan)), m_yangMark(yangMark) {
    connect(&m_game, &platform::GameProcess::finished, this, &GameLaunch::finished);
}

QString GameLaunch::inGameFolder(const char* name) const {
    return QDir(m_plan.GameFolder).filePath(QString::fromLatin1(name));
}

void GameLaunch::copyMap() {
    if (!m_plan.MapSource || !m_plan.MapTarget || !QFileInfo(*m_plan.MapSource).isFile()) {
        return;
    }
    // Overwrites in one step: a map already in the game folder is never removed first and then
    // left missing by a copy that fails.
    std::error_code error;
    std::filesystem::copy_file(m_plan.MapSource->toStdU16String(),
                               m_plan.MapTarget->toStdU16String(),
                               std::filesystem::copy_options::overwrite_existing, error);
}

QString GameLaunch::writePeerList() {
    const QString path = inGameFolder(kPeerListFileName);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(peerListBytes(m_plan.PeerList.value_or(QStringList())));
        if (file.commit()) {
            return {};
        }
    }
    return QStringLiteral("Cannot launch the game: \"%1\" could not be written (%2).")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}

GameLaunch::YangRemoval GameLaunch::removeYangFile() {
    if (!m_plan.SwapYangFile) {
        return YangRemoval::NotThere;
    }
    const QString path = inGameFolder(kYangFileName);
    const QString aside = inGameFolder(kYangAsideFileName);
    if (!QFileInfo::exists(path)) {
        // Set aside for a game that never gave it back (a start that failed, a program that
        // ended while its game ran): it is still owed.
        if (QFileInfo::exists(aside)) {
            m_yangMark.set();
        }
        return YangRemoval::NotThere;
    }
    // A file already aside is the player's own; the one found here now came after it.
    const bool moved =
        QFileInfo(path).isFile() &&
        (QFileInfo::exists(aside) ? QFile::remove(path) : QFile::rename(path, aside));
    if (!moved) {
        return YangRemoval::Failed;
    }
    m_yangMark.set();
    return YangRemoval::Removed;
}

platform::GameStart GameLaunch::start() {
    return m_game.start(m_plan.ExecutablePath, m_plan.Parameters, m_plan.GameFolder);
}

void GameLaunch::restoreYangFile() {
    if (!m_plan.SwapYangFile || !m_yangMark.isSet()) {
        return;
    }
    const QString path = inGameFolder(kYangFileName);
    const QString aside = inGameFolder(kYangAsideFileName);
    if (QFileInfo::exists(aside)) {
        // The player's file comes back as it was, over any the game wrote meanwhile.
        std::error_code error;
        std::filesystem::rename(aside.toStdU16String(), path.toStdU16String(), error);
        if (!error) {
            m_yangMark.clear();
        }
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(kYangFileText) + "\r\n");
        if (file.commit()) {
            m_yangMark.clear();
        }
    }
}

void GameLaunch::removeMap() {
    if (m_plan.RemoveMapAfter && m_plan.MapTarget) {
        QFile::remove(*m_plan.MapTarget);
        m_plan.RemoveMapAfter = false;
    }
}

}  // namespace quorvane
