/*
 * Runs the hosting form from menu entry to hand-over. chooseCreateRoom runs the set-up check,
 * locks the main window's controls, records the room kind and shows the window. onShown then
 * resets part of the form and reshapes it for that kind. The tick-box slots keep one of the two
 * map sources in force. pressCreateRoom copies the controls into the shared RoomChoices, emits
 * roomServerWindowRequested and closes the window. The map, game type, skill and spawn lists come
 * from launch, so an entry's position means the same thing to the launch.
 */
#include "room/CreateRoomWindow.h"

#include "launch/PlanParts.h"
#include "lobby/Lobby.h"
#include "room/CreateRoomCheck.h"

#include <QDir>

namespace quorvane {

namespace {

// Gives the texts "1" to "last"; for example, 8 gives "1" to "8", and zero or less gives an empty
// list.
QStringList numbersUpTo(int last) {
    QStringList numbers;
    for (int number = 1; number <= last; ++number) {
        numbers.append(QString::number(number));
    }
    return numbers;
}

// Builds captions from 1 up, so teamsUpTo(2) gives "Team 1" and "Team 2".
QStringList teamsUpTo(int last) {
    QStringList teams;
    for (int number = 1; number <= last; ++number) {
        teams.append(QStringLiteral("Team %1").arg(number));
    }
    return teams;
}

// An empty folder returns nothing, because an empty QDir path would list the current directory
// instead. Hidden files are included and the order is whatever the file system gives.
QStringList userMapFiles(const QString& folder) {
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).entryList({QStringLiteral("*.map")},
                                  QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

const QString kNone = QStringLiteral("None");

}  // namespace

// Max players starts with eight entries and position 7 chosen, which is "8". Game type starts with
// hDuke's list until shapeFor refills it for the kind being opened.
CreateRoomWindow::CreateRoomWindow(Shared shared, UsermapsFolder usermapsFolder, QObject* parent)
    : WindowLogic(QString::fromLatin1(kTitle), QSize(590, 480), parent),
      m_shared(shared),
      m_usermapsFolder(std::move(usermapsFolder)),
      m_mainControls(shared.mainMenuBar, shared.lobby),
      m_maxPlayers(numbersUpTo(8), 7),
      m_builtInMap(builtInMaps(), 0),
      m_gameType(gameTypesFor(RoomKind::hDuke), 0),
      m_skill(skills(), 0),
      m_spawn(spawns(), 0) {
    m_team.setEnabled(false);
    m_password.setEnabled(false);
    m_fraglimit.setReadOnly(true);
    m_sourcePort.setText(sourcePortNameFor(RoomKind::hDuke));
    m_sourcePort.setReadOnly(true);
    m_tcMod.setReadOnly(true);
    m_userMap.setText(kNone);
    m_userMap.setEnabled(false);
    // Each box takes its caption by position, so the caption lists must hold at least
    // kHDukeOptionCount and kNetDuke32OptionCount entries.
    for (int i = 0; i < kHDukeOptionCount; ++i) {
        m_hDukeOptions[i] = std::make_unique<TickBox>(hDukeOptionCaptions().at(i));
    }
    // The expander box becomes usable only through the all-weapons lambda below, once that box is
    // ticked.
    m_hDukeOptions[kExpanderOption]->setEnabled(false);
    for (int i = 0; i < kNetDuke32OptionCount; ++i) {
        m_netDuke32Options[i] = std::make_unique<TickBox>(netDuke32OptionCaptions().at(i));
        // NetDuke32 boxes stay hidden until shapeFor shows them for an OldMP room.
        m_netDuke32Options[i]->setShown(false);
    }

    connect(&m_builtInMapBox, &TickBox::tickChanged, this, &CreateRoomWindow::builtInMapBoxTicked);
    connect(&m_userMapBox, &TickBox::tickChanged, this, &CreateRoomWindow::userMapBoxTicked);
    connect(&m_passwordBox, &TickBox::tickChanged, &m_password, &Field::setEnabled);
    // Unticking "Start with all weapons" also unticks the expander, so a hidden choice never
    // reaches takeChoices.
    connect(m_hDukeOptions[kAllWeaponsOption].get(), &TickBox::tickChanged, this,
            [this](bool ticked) {
                TickBox& expander = *m_hDukeOptions[kExpanderOption];
                expander.setEnabled(ticked);
                if (!ticked) {
                    expander.setTicked(false);
                }
            });
    connect(&m_gameType, &ChoiceList::chosenByUser, this, &CreateRoomWindow::gameTypeChosen);
    // The read-only field mirrors the slider; for example, position 25 shows "25", and that text
    // is what takeChoices reads as the fraglimit.
    connect(&m_fraglimitSlider, &Slider::moved, this,
            [this](int position) { m_fraglimit.setText(QString::number(position)); });
}

CreateRoomWindow::~CreateRoomWindow() = default;

// For example, NBlood gives "Create a NBlood room."
QString CreateRoomWindow::captionFor(RoomKind kind) {
    return QStringLiteral("Create a %1 room.").arg(sourcePortNameFor(kind));
}

// hDuke breaks out to the final return, and so does any value outside the three cases.
QString CreateRoomWindow::sourcePortNameFor(RoomKind kind) {
    switch (kind) {
        case RoomKind::hDuke:
            break;
        case RoomKind::OldMP:
            return QStringLiteral("NetDuke32");
        case RoomKind::NBlood:
            return QStringLiteral("NBlood");
    }
    return QStringLiteral("hDuke");
}

// The lists are the launch's own: it turns an entry into the game's switches by its position,
// so the window offers exactly what a launch can read.
const QStringList& CreateRoomWindow::builtInMaps() {
    // The episode headings are entries like the others and can be chosen.
    return launch::builtInMaps();
}

// NBlood gets a static empty list, so the returned reference stays valid after the call.
const QStringList& CreateRoomWindow::gameTypesFor(RoomKind kind) {
    static const QStringList none;
    switch (kind) {
        case RoomKind::hDuke:
            return launch::hDukeGameTypes();
        case RoomKind::OldMP:
            return launch::netDuke32GameTypes();
        case RoomKind::NBlood:
            break;
    }
    return none;
}

const QStringList& CreateRoomWindow::skills() {
    return launch::skills();
}

const QStringList& CreateRoomWindow::spawns() {
    return launch::spawns();
}

const QStringList& CreateRoomWindow::hDukeOptionCaptions() {
    // The order of RoomChoices::hDukeOptions. The first six sit in the right column, the last
    // two in the left.
    static const QStringList captions = {QStringLiteral("Force Respawn"),
                                         QStringLiteral("Disable Pistol Weapon"),
                                         QStringLiteral("Disable Coop View in all modes"),
                                         QStringLiteral("Disable change team inside game"),
                                         QStringLiteral("Enable Chronometer"),
                                         QStringLiteral("Enable special Fragbar for Team Games"),
                                         QStringLiteral("Start with all weapons"),
                                         QStringLiteral("Disable Expander in all weapons mode")};
    return captions;
}

const QStringList& CreateRoomWindow::netDuke32OptionCaptions() {
    static const QStringList captions = {QStringLiteral("Disable Friendly Fire"),
                                         QStringLiteral("Enable Weapon Stay"),
                                         QStringLiteral("Allow Visibility Adjustment")};
    return captions;
}

void CreateRoomWindow::DisableForm1Items() {
    m_mainControls.disable();
}

// A failed check leaves the kind, the window and the main controls untouched. The kind is stored
// before show() because onShown reads it from m_shared.
void CreateRoomWindow::chooseCreateRoom(RoomKind kind) {
    if (!checkCreateRoomSetup(kind, m_shared.config, m_shared.dialogs, m_shared.lobby.log())) {
        return;
    }
    DisableForm1Items();
    m_shared.roomKind = kind;
    show();
}

void CreateRoomWindow::onShown() {
    const RoomKind kind = m_shared.roomKind;
    m_builtInMap.choose(0);
    m_spawn.setText(QStringLiteral("All"));
    setTitle(captionFor(kind));
    m_sourcePort.setText(sourcePortNameFor(kind));
    // Without a folder callback the user-map list gets no files.
    fillUserMaps(m_usermapsFolder ? m_usermapsFolder(kind) : QString());
    DisableForm1Items();
    // An OldMP room offers 1 to 16 players and the others 1 to 8; either way, the text goes back
    // to "8" on every opening.
    m_maxPlayers.setEntries(numbersUpTo(kind == RoomKind::OldMP ? 16 : 8));
    m_maxPlayers.setText(QStringLiteral("8"));
    shapeFor(kind);
}

// m_mapsLeftOut lives as long as the window, so a rejected name is logged on its first opening
// only, even across rooms and kinds.
void CreateRoomWindow::fillUserMaps(const QString& folder) {
    // A map "Launch" would refuse is not offered, so members never fetch a map nobody can play;
    // the player learns once why a file of the folder is missing from the list.
    QStringList files;
    for (const QString& name : userMapFiles(folder)) {
        const QString problem = launch::userMapNameProblem(name);
        if (problem.isEmpty()) {
            files.append(name);
        } else if (!m_mapsLeftOut.contains(name)) {
            m_mapsLeftOut.insert(name);
            m_shared.lobby.log().append(
                QStringLiteral("The user map \"%1\" is not offered for rooms: %2.")
                    .arg(name, problem));
        }
    }
    // For NBlood, "None" is a real entry at position 0 and is chosen, since the user map is then
    // the only map source.
    if (m_shared.roomKind == RoomKind::NBlood) {
        m_userMap.setEntries(QStringList{kNone} + files, 0);
    } else {
        // "None" is what the list shows until a file is chosen; it is not one of the entries.
        m_userMap.setEntries(files);
        m_userMap.setText(kNone);
    }
}

void CreateRoomWindow::shapeFor(RoomKind kind) {
    const bool duke = kind != RoomKind::NBlood;
    // Ticking a map box has the effect of a click, so the lists follow the boxes.
    if (duke) {
        m_builtInMapBox.setTicked(true);
    } else {
        m_userMapBox.setTicked(true);
    }
    // Only Duke rooms may switch map source. NBlood is fixed to the user-map list, which the tick
    // above has already enabled.
    m_builtInMapBox.setEnabled(duke);
    m_builtInMap.setEnabled(duke);
    m_userMapBox.setEnabled(duke);
    m_userMap.setEnabled(!duke);

    m_gameType.setEntries(gameTypesFor(kind));
    if (kind == RoomKind::hDuke) {
        m_gameType.setText(gameTypesFor(kind).first());
    } else if (kind == RoomKind::OldMP) {
        m_gameType.choose(0);
    }
    m_gameType.setEnabled(duke);
    // NBlood rooms hide game type, skill and spawn entirely. takeChoices skips them for NBlood
    // too.
    for (ChoiceList* list : {&m_gameType, &m_skill, &m_spawn}) {
        list->setShown(duke);
    }
    if (duke) {
        m_skill.setEnabled(true);
        m_spawn.setEnabled(true);
    }
    m_fraglimitSlider.setShown(duke);
    m_fraglimit.setShown(duke);

    // Only hDuke rooms allow spectating. Other kinds untick it and disable the team list, so an
    // earlier hDuke room's choice does not carry over.
    if (kind == RoomKind::hDuke) {
        m_spectate.setEnabled(true);
    } else {
        m_spectate.setEnabled(false);
        m_spectate.setTicked(false);
        m_team.setEnabled(false);
        m_team.choose(-1);
    }
    for (auto& option : m_hDukeOptions) {
        option->setShown(kind == RoomKind::hDuke);
    }
    for (auto& option : m_netDuke32Options) {
        option->setShown(kind == RoomKind::OldMP);
    }
}

// Unticking this box ticks the user-map box, and that box's slot then disables the built-in list
// and enables the user-map list.
void CreateRoomWindow::builtInMapBoxTicked(bool ticked) {
    if (!ticked) {
        m_userMapBox.setTicked(true);  // one of the two is always ticked
        return;
    }
    m_userMapBox.setTicked(false);
    m_builtInMap.setEnabled(true);
    m_userMap.setEnabled(false);
}

void CreateRoomWindow::userMapBoxTicked(bool ticked) {
    if (!ticked) {
        m_builtInMapBox.setTicked(true);
        return;
    }
    m_builtInMapBox.setTicked(false);
    m_builtInMap.setEnabled(false);
    m_userMap.setEnabled(true);
    // The built-in list goes back to its first entry, so it does not keep a choice that is now out
    // of force.
    m_builtInMap.choose(0);
}

// The position is in the current game-type list. For example, position 3 offers "Team 1" to "Team
// 9" and position 4 only two teams. Positions above 4 leave the team list as it was.
void CreateRoomWindow::gameTypeChosen(int position) {
    switch (position) {
        case 0:
        case 1:
        case 2:
            m_team.setEntries({});
            m_team.setEnabled(false);
            break;
        case 3:
            m_team.setEntries(teamsUpTo(9));
            m_team.setEnabled(true);
            break;
        case 4:
            m_team.setEntries(teamsUpTo(2));
            m_team.setEnabled(true);
            break;
        default:
            break;
    }
}

void CreateRoomWindow::pressCreateRoom() {
    // Once pressed the window is hidden; a second click that slipped through finds it so.
    if (!isShown() || !m_createRoom.isEnabled()) {
        return;
    }
    // RoomChoices is filled before the signal, so the room server window finds the room complete
    // when it takes over.
    takeChoices();
    Q_EMIT roomServerWindowRequested();
    // Hiding is not closing: the main window's controls stay locked while the room is open.
    close();
}

void CreateRoomWindow::takeChoices() {
    // Nothing is validated: an empty name, an empty password and "None" as the map all go.
    RoomChoices& choices = m_shared.roomChoices;
    const RoomKind kind = m_shared.roomKind;
    choices.roomName = m_roomName.text();
    choices.maxPlayers = m_maxPlayers.text();
    choices.password = m_password.text();
    choices.sourcePortName = m_sourcePort.text();
    choices.userMap = m_userMap.text();
    choices.passwordEnabled = m_passwordBox.isTicked();
    choices.mapFromBuiltInList = m_builtInMapBox.isTicked();
    // An NBlood room stops here. Its built-in map, game type, skill, spawn, spectate, fraglimit
    // and option fields keep whatever an earlier room wrote.
    if (kind == RoomKind::NBlood) {
        choices.team.clear();
        return;
    }
    choices.builtInMap = m_builtInMap.text();
    choices.gameType = m_gameType.text();
    choices.skill = m_skill.text();
    choices.spawn = m_spawn.text();
    choices.spectate = m_spectate.isTicked();
    choices.team = m_team.text();
    choices.fraglimit = m_fraglimit.text();
    for (int i = 0; i < kHDukeOptionCount; ++i) {
        choices.hDukeOptions[i] = m_hDukeOptions[i]->isTicked();
    }
    // OldMP writes its own three options and leaves announcedGameType as it was. hDuke copies the
    // game type there instead.
    if (kind == RoomKind::OldMP) {
        for (int i = 0; i < kNetDuke32OptionCount; ++i) {
            choices.netDuke32Options[i] = m_netDuke32Options[i]->isTicked();
        }
    } else {
        choices.announcedGameType = choices.gameType;
    }
}

bool CreateRoomWindow::onCloseRequested() {
    // The close box gives the main window its controls back; RoomKind and RoomChoices stay.
    m_mainControls.restore();
    return true;
}

}  // namespace quorvane
