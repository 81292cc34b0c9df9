/*
 * Takes a room from a double-click or a web link into JoinTarget and decides when the room window
 * may open. A list join copies the row's cells and asks for a password if the row shows the
 * padlock. It then checks the user-map folder and source port set-up and fetches a missing user
 * map through MapDownload. After that it either emits roomWindowRequested at once or sends a
 * password check to the master server. A password answer or a link join only raises m_roomOpen,
 * and the join watch turns that flag into a single roomWindowRequested on its next tick.
 */
#include "lobby/RoomJoin.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/MapName.h"
#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "core/WireStrings.h"
#include "elements/Dialogs.h"
#include "elements/MessageLog.h"
#include "elements/ProgressBar.h"
#include "elements/Table.h"
#include "lobby/MasterLink.h"
#include "lobby/RoomsList.h"
#include "net/Fields.h"
#include "net/MasterMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace quorvane {

using wirestrings::text;

namespace {

// These are the only two "Game" cell values continueJoin acts on; a room of any other game is not
// joined and gets no message.
const QString kDukeGame = QStringLiteral("Duke Nukem 3D");
const QString kBloodGame = QStringLiteral("Blood Game");

QString caption() {
    return QString::fromLatin1(kProgramTitle);
}

}  // namespace

RoomJoin::RoomJoin(ConfigStore& config, Dialogs& dialogs, MasterLink& link, JoinTarget& target,
                   Elements elements, QString mapRepositoryUrl, QObject* parent)
    : QObject(parent),
      m_config(config),
      m_dialogs(dialogs),
      m_link(link),
      m_target(target),
      m_elements(elements),
      m_mapRepositoryUrl(std::move(mapRepositoryUrl)) {
    // A tick opens the room only while m_roomOpen is up; see tickJoinWatch.
    connect(&m_joinWatch, &QTimer::timeout, this, &RoomJoin::tickJoinWatch);
    connect(&m_download, &MapDownload::progress, this, [this](qint64 received, qint64 total) {
        // A total of zero or less, meaning an unknown size, is passed to the bar as 0.
        m_elements.fileTransfers.setProgress(received, total > 0 ? total : 0);
    });
}

// The lines are set off from the rest of the log by one empty line before them and one after.
void RoomJoin::logBlock(const QStringList& lines) {
    m_elements.log.append(QString());
    for (const QString& line : lines) {
        m_elements.log.append(line);
    }
    m_elements.log.append(QString());
}

void RoomJoin::cancelDownload() {
    if (!m_download.isRunning()) {
        return;
    }
    // Disconnecting before cancelling means a finished signal from the dropped download cannot run
    // the earlier join's continuation, so that join never reaches the password check or the room
    // window.
    disconnect(m_downloadFinished);
    m_download.cancel();
    m_elements.fileTransfers.reset();
    m_elements.log.append(QStringLiteral("Cancelled the download of ") + m_downloadTarget +
                          QStringLiteral("."));
}

void RoomJoin::doubleClickRoom(int row) {
    m_joinWatch.start(timing::scaled(timing::kJoinWatch));
    const Table& rooms = m_elements.rooms;
    if (rooms.rowCount() == 0 || row < 0 || row >= rooms.rowCount()) {
        return;
    }
    // A website that never finishes must not hold every later join up.
    cancelDownload();
    m_passCheckPending = false;  // a new join starts afresh
    m_roomOpen = false;
    // The target is overwritten from the row before any set-up check, so a join that stops later
    // still leaves these fields set.
    m_target.hostAddress = rooms.cell(row, kIpColumn);
    m_target.roomPort = rooms.cell(row, kRoomPortColumn);
    m_target.sourcePort = rooms.cell(row, kSourcePortColumn);
    m_target.roomId = rooms.cell(row, kIdColumn);
    Join join;
    // Protection is read from the row's picture, not from a cell: roomRowsFromLine leaves the
    // Private cell empty.
    join.isPrivate = rooms.image(row) == kPadlockImage;
    m_target.passwordGiven = join.isPrivate;
    m_target.fromLink = false;
    m_target.downloadedMapPath.clear();
    join.game = rooms.cell(row, kGameColumn);
    join.map = rooms.cell(row, kMapColumn);
    if (!join.isPrivate) {
        continueJoin(join);
        return;
    }
    // The join is copied into the callback, so after the box closes it continues with this row's
    // game and map even if the list has changed meanwhile.
    askPassword([this, join] { continueJoin(join); });
}

// The box starts with the previously stored password, and then runs after it closes.
void RoomJoin::askPassword(std::function<void()> then) {
    // Whatever the box holds when it closes is sent, cancelled or not.
    m_dialogs.askText(QStringLiteral("Room is Passworded"),
                      QStringLiteral("Please Enter the Password?"), Dialogs::Echo::Normal,
                      m_target.password,
                      [this, then = std::move(then)](const QString& password, bool) {
                          m_target.password = password;
                          then();
                      });
}

bool RoomJoin::configurationReadable() const {
    // An absent file just means defaults; one that is there but cannot be opened is worth saying.
    if (!QFileInfo::exists(m_config.path())) {
        return true;
    }
    QFile file(m_config.path());
    return file.open(QIODevice::ReadOnly);
}

// Returns true only when the room's port equals the one the set-up expects, its checkbox in the
// game-path section is ticked, and its path names an existing file. Each failure except a port
// mismatch logs a two-line block. Example: a Blood room with "NBlood" reads the keys "nBlood
// Checkbox" and "nBlood Path".
bool RoomJoin::checkSourcePort(const GameSetup& setup, const QString& roomSourcePort) {
    if (roomSourcePort != setup.sourcePort) {
        return false;  // a port that cannot be launched: no message, no room window
    }
    const QString name = setup.sourcePort;
    const QString setUpFirst = QStringLiteral(
                                   "Please set up the %1 SourcePort first before "
                                   "joining a room.")
                                   .arg(name);
    if (!m_config.readBool(configsection::kGamePath, setup.configName + QStringLiteral(" Checkbox"),
                           false)) {
        logBlock({QStringLiteral("Your SourcePort for %1 is not set up.").arg(name), setUpFirst});
        return false;
    }
    const QString path =
        m_config.readText(configsection::kGamePath, setup.configName + QStringLiteral(" Path"));
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        return true;
    }
    logBlock(
        {QStringLiteral("Your SourcePort path location for %1 is not set up correctly.").arg(name),
         setUpFirst});
    return false;
}

void RoomJoin::continueJoin(const Join& join) {
    GameSetup setup;
    if (join.game == kDukeGame) {
        // For Duke the port follows the room: "hDuke" stays "hDuke" and any other value becomes
        // "NetDuke32", which checkSourcePort then compares with the room's own value; configName
        // is copied from it, so the keys start with that name.
        setup = {QStringLiteral("Duke3d Usermaps Path"),
                 QStringLiteral("Your UserMaps directory location is invalid!"),
                 m_target.sourcePort == QStringLiteral("hDuke") ? QStringLiteral("hDuke")
                                                                : QStringLiteral("NetDuke32"),
                 QString(), QStringLiteral("/content/uploaded_files/")};
        setup.configName = setup.sourcePort;
    } else if (join.game == kBloodGame) {
        setup = {QStringLiteral("Blood Usermaps Path"),
                 QStringLiteral("Your Blood game UserMaps directory location is invalid!"),
                 QStringLiteral("NBlood"), QStringLiteral("nBlood"),
                 QStringLiteral("/bloodcontent/uploaded_files/")};
    } else {
        return;
    }
    // An unreadable file is only reported; the join goes on with whatever the store returns.
    if (!configurationReadable()) {
        m_elements.log.append(
            QStringLiteral("There was an error trying to read the quorv.cfg "
                           "file!  Try running the program with Admin "
                           "Privilages! "));
    }
    const QString folder = m_config.readText(configsection::kUsermaps, setup.folderKey);
    bool ready = false;
    // A missing or non-directory folder logs a block and leaves ready false, so checkSourcePort is
    // skipped.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        logBlock({setup.folderLines,
                  QStringLiteral("You cannot join a game without setting up the game first!")});
    } else {
        ready = checkSourcePort(setup, m_target.sourcePort);
    }
    const bool isPrivate = join.isPrivate;
    // The map step runs even when set-up failed, so a missing user map can still be fetched; only
    // the step after it depends on ready. A public room opens at once, while a private one goes to
    // the server check, whose answer opens it through the watch.
    runMapStep(folder, setup.repositoryPath, join.map, [this, ready, isPrivate] {
        if (!ready) {
            return;
        }
        if (isPrivate) {
            CheckRoomPass();
        } else {
            Q_EMIT roomWindowRequested();
        }
    });
}

void RoomJoin::runMapStep(const QString& folder, const QString& repositoryPath, const QString& map,
                          std::function<void()> then) {
    // A map that isUserMapName does not accept goes straight on to then.
    if (!isUserMapName(map)) {
        then();  // a map that comes with the game
        return;
    }
    if (!isSafeMapFileName(map)) {
        // The name would reach outside the user-map folder or is no file name at all.
        logBlock({QStringLiteral("The room's map name is not a plain file name; it was not "
                                 "downloaded: ") +
                  map});
        then();
        return;
    }
    if (folder.isEmpty()) {
        // No user-map folder chosen at all: there is nowhere to put the map.
        then();
        return;
    }
    // A folder that is set but gone still gets the download's lines; the download itself then
    // fails without creating the folder.
    const QString target = QDir::toNativeSeparators(QDir(folder).filePath(map));
    // An existing file is used as it is, with no check of its size or content.
    if (QFileInfo::exists(target)) {
        then();
        return;
    }
    MessageLog& log = m_elements.log;
    log.append(QString());
    log.append(target + QStringLiteral(" does not exist."));
    log.append(QStringLiteral("Attempting download of ") + map);
    // The map name is percent-encoded and appended to the repository URL and the game's path; for
    // example, the Blood map "my map.map" becomes the URL followed by
    // "/bloodcontent/uploaded_files/my%20map.map".
    const QString address =
        m_mapRepositoryUrl + repositoryPath + QString::fromLatin1(QUrl::toPercentEncoding(map));
    log.append(QStringLiteral("Downloading: ") + address);
    m_elements.fileTransfers.reset();
    m_downloadTarget = target;
    // The connection is stored so cancelDownload can drop this handler; the handler also
    // disconnects itself first, so it runs once per download.
    m_downloadFinished = connect(
        &m_download, &MapDownload::finished, this,
        [this, target, then](bool ok, const QString& reason) {
            disconnect(m_downloadFinished);
            m_elements.fileTransfers.reset();
            if (ok) {
                // The path is recorded in JoinTarget only on success; on failure it stays as the
                // join cleared it.
                m_target.downloadedMapPath = target;
                m_elements.log.append(
                    QStringLiteral("Recieved ") + target + QStringLiteral(" of ") +
                    QString::number(QFileInfo(target).size()) + QStringLiteral(" bytes."));
                then();
                return;
            }
            // On failure then is handed to the message box instead of being called here, so the
            // join continues only by way of the dialog.
            m_dialogs.showMessage(caption(),
                                  QStringLiteral("An error occured while downloading the usermap "
                                                 "file from the website database!!"),
                                  Dialogs::Icon::Error, then);
            m_elements.log.append(QStringLiteral("The download failed: ") + reason + u'.');
        });
    m_download.start(QUrl(address, QUrl::StrictMode), target);
}

void RoomJoin::CheckRoomPass() {
    // Restarting the watch gives the server's answer a running timer to land on, since
    // RoomPassCorrect only raises m_roomOpen.
    m_joinWatch.start(timing::scaled(timing::kJoinWatch));
    m_passCheckPending = true;
    // The check carries the room id, password, source port, host address and room port as the join
    // stored them.
    net::RoomPassCheck check{m_target.roomId.toStdString(), m_target.password.toStdString(),
                             m_target.sourcePort.toStdString(), m_target.hostAddress.toStdString(),
                             m_target.roomPort.toStdString()};
    m_link.sendLine(QString::fromStdString(net::buildCheckRoomPass(check)));
}

void RoomJoin::DisplayRoomPassIncorrect() {
    // std::exchange clears the flag and returns its old value, so only the first answer after a
    // check shows the box and later ones are dropped.
    if (!std::exchange(m_passCheckPending, false)) {
        return;
    }
    m_dialogs.showMessage(
        caption(),
        QStringLiteral("Unable to join the room as the password you entered was incorrect!"));
}

void RoomJoin::RoomPassCorrect(const QString& line) {
    if (!std::exchange(m_passCheckPending, false)) {
        return;
    }
    // The server's answer replaces the target's source port, address and room port, so the room
    // window uses the server's values rather than the list's.
    const net::RoomPassAnswer answer =
        net::parseRoomPassCorrect(net::Fields::split(line.toStdString()));
    m_target.sourcePort = text(answer.sourcePort);
    m_target.hostAddress = text(answer.hostAddress);
    m_target.roomPort = text(answer.roomPort);
    m_roomOpen = true;
}

void RoomJoin::joinFromLink(const QString& hostAddress, const QString& roomPort) {
    m_passCheckPending = false;  // the link's room wins over a check still under way
    m_target.hostAddress = hostAddress;
    m_target.roomPort = roomPort;
    m_target.fromLink = true;
    m_target.passwordGiven = false;
    m_target.downloadedMapPath.clear();
    const Table& rooms = m_elements.rooms;
    // The first padlocked row with the same IP and room port decides; a matching row without the
    // padlock is skipped, and if no row matches, the link opens directly.
    for (int row = 0; row < rooms.rowCount(); ++row) {
        if (rooms.cell(row, kIpColumn) != hostAddress ||
            rooms.cell(row, kRoomPortColumn) != roomPort || rooms.image(row) != kPadlockImage) {
            continue;
        }
        // A link must not be a way round a room's password: it is asked for as on the list,
        // and the room (with its map) is opened only once the server has accepted it.
        m_roomOpen = false;
        m_target.sourcePort = rooms.cell(row, kSourcePortColumn);
        m_target.roomId = rooms.cell(row, kIdColumn);
        m_target.passwordGiven = true;
        askPassword([this] { CheckRoomPass(); });
        return;
    }
    // With no padlocked match, the room opens on the next watch tick with no set-up or map checks.
    m_roomOpen = true;
    m_joinWatch.start(timing::scaled(timing::kJoinWatch));
}

// While the flag is down the watch keeps ticking and does nothing; the first tick with the flag up
// lowers it, stops the watch and emits once.
void RoomJoin::tickJoinWatch() {
    if (!m_roomOpen) {
        return;
    }
    m_roomOpen = false;
    m_joinWatch.stop();
    Q_EMIT roomWindowRequested();
}

}  // namespace quorvane
