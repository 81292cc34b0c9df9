/*
 * Builds the pieces the plan builders share: fixed tables of the create-room lists, the mapping of
 * a list position to an hDuke "/" or NetDuke32 "-" switch, the two token joiners, path splitting
 * and joining, and the checks on values from another machine. A plan builder feeds every remote
 * value through one ValueCheck. The check returns each value unchanged but records the first
 * refusal. finishPlan then either attaches the parameters or returns that refusal with no plan.
 * The rule in userMapNameProblem serves both the checks here and, through its message text, the
 * player.
 */
#include "launch/PlanParts.h"

#include "core/AsciiText.h"
#include "core/MapName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane::launch {

namespace {

// Longer than any host name; nothing legitimate is cut off.
constexpr int kMaxAddressLength = 253;
// Up to three digits, so the largest fraglimit that passes is 999.
constexpr int kMaxFraglimitDigits = 3;
// Enough of a refused value to recognise it in the log.
constexpr int kMaxShownValue = 40;

// Windows takes both slashes as separators, other platforms only "/"; folderOf and joinPath both
// depend on this split.
bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

QString switchPrefix(Dialect dialect) {
    return dialect == Dialect::hDuke ? QStringLiteral("/") : QStringLiteral("-");
}

// A refused value as the log shows it: one line, not too long.
QString shownValue(const QString& value) {
    // Control characters and DEL become "?" so a refused value stays on one log line; a
    // 50-character value shows its first 40 characters followed by "...".
    QString shown;
    for (const QChar c : value.left(kMaxShownValue)) {
        shown += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u'?') : c;
    }
    if (value.size() > kMaxShownValue) {
        shown += QStringLiteral("...");
    }
    return shown;
}

}  // namespace

// Index order matters: positionIn returns the place in this list, and builtInMapToken reads the
// episode and level back from the entry at that place.
const QStringList& builtInMaps() {
    static const QStringList maps = {
        QStringLiteral("None"),
        QStringLiteral("--- Episode 1: LA. Meltdown ---"),
        QStringLiteral("E1L1: Hollywood Holocaust"),
        QStringLiteral("E1L2: Red Light District"),
        QStringLiteral("E1L3: Death Row"),
        QStringLiteral("E1L4: Toxic Dump"),
        QStringLiteral("E1L5: The Abyss"),
        QStringLiteral("E1L6: Launch Facility"),
        QStringLiteral("E1L7: Faces Of Death"),
        QStringLiteral("--- Episode 2: Lunar Apocalypse"),
        QStringLiteral("E2L1: Spaceport"),
        QStringLiteral("E2L2: Incubator"),
        QStringLiteral("E2L3: Warp Factor"),
        QStringLiteral("E2L4: Fusion Station"),
        QStringLiteral("E2L5: Occupied Territory"),
        QStringLiteral("E2L6: Tiberius Station"),
        QStringLiteral("E2L7: Lunar Reactor"),
        QStringLiteral("E2L8: Dark Side"),
        QStringLiteral("E2L9: Overlord"),
        QStringLiteral("E2L10: Spin Cycle"),
        QStringLiteral("E2L11: Lunatic Fringe"),
        QStringLiteral("--- Episode 3: Shrapnel City---"),
        QStringLiteral("E3L1: Raw Meat"),
        QStringLiteral("E3L2: Bank Roll"),
        QStringLiteral("E3L3: Flood Zone"),
        QStringLiteral("E3L4: L.A. Rumble"),
        QStringLiteral("E3L5: Movie Set"),
        QStringLiteral("E3L6: Rabid Transit"),
        QStringLiteral("E3L7: Fahrenheit"),
        QStringLiteral("E3L8: Hotel Hell"),
        QStringLiteral("E3L9: Stadium"),
        QStringLiteral("E3L10: Tier Drops"),
        QStringLiteral("E3L11: Freeway"),
        QStringLiteral("--- Episode 4: The Birth ---"),
        QStringLiteral("E4L1: It's Impossible"),
        QStringLiteral("E4L2: Duke Burger"),
        QStringLiteral("E4L3: Shop-N-Bag"),
        QStringLiteral("E4L4: Babe Land"),
        QStringLiteral("E4L5: Pigsty"),
        QStringLiteral("E4L6: Going Postal"),
        QStringLiteral("E4L7: XXX-Stacy"),
        QStringLiteral("E4L8: Critical Mass"),
        QStringLiteral("E4L9: Derelict"),
        QStringLiteral("E4L10: The Queen"),
        QStringLiteral("E4L11: Area 51"),
    };
    return maps;
}

const QStringList& skills() {
    static const QStringList list = {QStringLiteral("No Monsters"), QStringLiteral("Piece Of Cake"),
                                     QStringLiteral("Let's Rock"), QStringLiteral("Come Get Some"),
                                     QStringLiteral("Damn I'm Good")};
    return list;
}

const QStringList& spawns() {
    static const QStringList list = {QStringLiteral("N/A"), QStringLiteral("Monsters"),
                                     QStringLiteral("Items"), QStringLiteral("Inventory"),
                                     QStringLiteral("All")};
    return list;
}

const QStringList& hDukeGameTypes() {
    static const QStringList list = {
        QStringLiteral("Dukematch (Spawn)"), QStringLiteral("Cooperative"),
        QStringLiteral("Dukematch (No Spawn)"), QStringLiteral("Team Dukematch"),
        QStringLiteral("Team Dukematch (Special Respawn)")};
    return list;
}

const QStringList& netDuke32GameTypes() {
    static const QStringList list = {QStringLiteral("Dukematch"), QStringLiteral("Cooperative"),
                                     QStringLiteral("Team Dukematch")};
    return list;
}

// indexOf compares exact text, case included, and gives -1 when the text is absent; every token
// function below turns -1 into no token.
int positionIn(const QStringList& list, const QString& text) {
    return static_cast<int>(list.indexOf(text));
}

QString skillToken(int position, Dialect dialect) {
    if (position == 0) {
        return switchPrefix(dialect) + QStringLiteral("m");
    }
    if (position >= 1 && position <= 4) {
        return switchPrefix(dialect) + QStringLiteral("s") + QString::number(position);
    }
    return {};
}

QString spawnToken(int position, Dialect dialect) {
    // "N/A" at position 0 and unknown values give nothing; 1 to 3 give t1 to t3, and "All" gives
    // tx, e.g. "-tx" for NetDuke32.
    if (position >= 1 && position <= 3) {
        return switchPrefix(dialect) + QStringLiteral("t") + QString::number(position);
    }
    if (position == 4) {
        return switchPrefix(dialect) + QStringLiteral("tx");
    }
    return {};
}

QString builtInMapToken(int position, Dialect dialect) {
    if (position < 0 || position >= builtInMaps().size()) {
        return {};
    }
    // The episode and level numbers come from the entry's own name, e.g. "E2L10: Spin Cycle" gives
    // "/v2 /l10" for hDuke; "None" and the separators don't start with E<n>L<n> and so give
    // nothing.
    static const QRegularExpression level(QStringLiteral("^E(\\d+)L(\\d+): "));
    const QRegularExpressionMatch match = level.match(builtInMaps().at(position));
    if (!match.hasMatch()) {
        return {};  // "None" and the episode separators
    }
    const QString prefix = switchPrefix(dialect);
    return prefix + QStringLiteral("v") + match.captured(1) + QStringLiteral(" ") + prefix +
           QStringLiteral("l") + match.captured(2);
}

QString fraglimitToken(const QString& fraglimit, Dialect dialect) {
    // Only the exact text "0" means no limit; "25" becomes "/y25" or "-y25". The text is used as
    // given, so the shown callers pass it through the fraglimit check first.
    if (fraglimit == QStringLiteral("0")) {
        return {};
    }
    return switchPrefix(dialect) + QStringLiteral("y") + fraglimit;
}

void HostArguments::add(const QString& token) {
    // Host style puts the blank before each token, giving "head tok1 tok2".
    if (!token.isEmpty()) {
        m_text += u' ' + token;
    }
}

void MemberArguments::add(const QString& token) {
    // Member style puts the blank after each token, so the final token has to come through
    // addLast, or the string ends in a blank.
    if (!token.isEmpty()) {
        m_text += token + u' ';
    }
}

QString folderOf(const QString& path) {
    // Scans back to the last separator; a path with none gives an empty folder. Examples:
    // "C:\Games\hduke.exe" gives "C:\Games"; on Windows "C:\hduke.exe" leaves "C:", a root, so
    // "C:\" is returned; "/hduke" gives "/"; and "hduke.exe" gives an empty string.
    qsizetype cut = path.size() - 1;
    while (cut >= 0 && !isSeparator(path.at(cut))) {
        --cut;
    }
    if (cut < 0) {
        return {};
    }
    const QString folder = path.left(cut);
    bool isRoot = folder.isEmpty();
#ifdef Q_OS_WIN
    isRoot = isRoot || (folder.size() == 2 && folder.at(1) == u':');
#endif
    return isRoot ? path.left(cut + 1) : folder;
}

QString joinPath(const QString& folder, const QString& name) {
    // A folder already ending in a separator gets no second one, so a root such as "/" joins to
    // "/name"; an empty folder gives the separator followed by the name.
    if (!folder.isEmpty() && isSeparator(folder.back())) {
        return folder + name;
    }
    return folder + QDir::separator() + name;
}

LaunchPlan planFor(const QString& executablePath) {
    // GameFolder is empty when the path names no folder, and setMapCopy then plans no copy.
    LaunchPlan plan;
    plan.ExecutablePath = executablePath;
    plan.GameFolder = folderOf(executablePath);
    return plan;
}

void setMapCopy(LaunchPlan& plan, const QString& usermapsFolder, const QString& map) {
    if (plan.GameFolder.isEmpty() || usermapsFolder.isEmpty()) {
        return;  // nothing to copy from or into; an empty folder must not become the root
    }
    plan.MapSource = joinPath(usermapsFolder, map);
    plan.MapTarget = joinPath(plan.GameFolder, map);
    // The map is removed after the game only when the target was absent at planning time, so a
    // copy already in the game folder survives the game.
    plan.RemoveMapAfter = !QFileInfo::exists(*plan.MapTarget);
}

LaunchPlanResult finishPlan(LaunchPlan plan, const QString& parameters, const ValueCheck& check) {
    // A failed check discards the whole plan, so one bad value stops the launch instead of just
    // dropping one token.
    if (check.failed()) {
        return {std::nullopt, check.refusal()};
    }
    plan.Parameters = parameters;
    return {std::move(plan), {}};
}

bool isLaunchAddress(const QString& value) {
    // A host whose public address has not been reported yet stands as one blank.
    if (value == QStringLiteral(" ")) {
        return true;
    }
    // No host name or address starts with "-"; such a value would read as a switch.
    if (value.isEmpty() || value.size() > kMaxAddressLength || value.startsWith(u'-')) {
        return false;
    }
    // Only ASCII letters, digits, ".", ":" and "-" pass. That admits dotted and colon-separated
    // addresses and host names, and turns away blanks, slashes and quotes.
    for (const QChar c : value) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'.' && c != u':' && c != u'-') {
            return false;
        }
    }
    return true;
}

bool isLaunchPort(const QString& value) {
    // One to five ASCII digits, then 1 to 65535 by value: "0" and "70000" fail, and "080" passes
    // as 80.
    if (value.isEmpty() || value.size() > 5 ||
        !std::all_of(value.begin(), value.end(), isAsciiDigit)) {
        return false;
    }
    const int port = value.toInt();
    return port >= 1 && port <= 65535;
}

QString userMapNameProblem(const QString& map) {
    // The rules run in a fixed order and the first one that fails supplies the message, so a name
    // that breaks several rules reports only the earliest.
    if (!isUserMapName(map)) {
        return QStringLiteral("it does not end in \".map\"");
    }
    if (!isSafeMapFileName(map)) {
        return QStringLiteral("it is not a plain file name of at most 255 bytes");
    }
    // The games split their command line at spaces, so a blank would start a switch of its own,
    // and a leading "-" could read as one.
    if (map.contains(u' ')) {
        return QStringLiteral("it holds a blank, where the games split their command line");
    }
    if (map.startsWith(u'-')) {
        return QStringLiteral("it starts with \"-\", which the games read as a switch");
    }
    // The room's settings carry the name to every member: a "~" would split it into two
    // fields, and characters beyond plain ASCII arrive as "?".
    if (map.contains(u'~')) {
        return QStringLiteral("it holds a \"~\", which splits the room's settings");
    }
    if (!std::all_of(map.begin(), map.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return QStringLiteral("it holds characters that members would receive as \"?\"");
    }
    return {};
}

bool isLaunchMapName(const QString& value) {
    return userMapNameProblem(value).isEmpty();
}

bool isLaunchMapArgument(const QString& value) {
    // A map named on the command line and a map that is only copied share one rule.
    return isLaunchMapName(value);
}

bool isLaunchFraglimit(const QString& value) {
    // One to three ASCII digits; "0" passes here and is later dropped by fraglimitToken.
    return !value.isEmpty() && value.size() <= kMaxFraglimitDigits &&
           std::all_of(value.begin(), value.end(), isAsciiDigit);
}

const QString& ValueCheck::address(const QString& value) {
    // Each check returns the value unchanged even when it refuses it, so building goes on and only
    // finishPlan acts on the failure.
    if (!isLaunchAddress(value)) {
        refuse(QStringLiteral("address"), value);
    }
    return value;
}

const QString& ValueCheck::port(const QString& value) {
    if (!isLaunchPort(value)) {
        refuse(QStringLiteral("port"), value);
    }
    return value;
}

const QString& ValueCheck::mapName(const QString& value) {
    if (const QString problem = userMapNameProblem(value); !problem.isEmpty()) {
        refuse(QStringLiteral("map name"), value, problem);
    }
    return value;
}

const QString& ValueCheck::mapArgument(const QString& value) {
    return mapName(value);
}

const QString& ValueCheck::fraglimit(const QString& value) {
    if (!isLaunchFraglimit(value)) {
        refuse(QStringLiteral("fraglimit"), value);
    }
    return value;
}

void ValueCheck::refuse(const QString& what, const QString& value, const QString& reason) {
    // Only the first refusal is kept; later unfit values leave the message as it is. E.g. the
    // address "-x" gives: Cannot launch the game: the address "-x" is not valid.
    if (m_refusal.isEmpty()) {
        m_refusal = QStringLiteral("Cannot launch the game: the %1 \"%2\" is not valid")
                        .arg(what, shownValue(value)) +
                    (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) +
                    QLatin1Char('.');
    }
}

}  // namespace quorvane::launch
