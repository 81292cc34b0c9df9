// The pieces both plan builders share: the value tables of the game switches, the two ways of
// joining tokens, the paths, and the check of values that came from another machine.
#pragma once

#include "launch/LaunchPlan.h"

#include <QString>
#include <QStringList>

namespace quorvane::launch {

// hDuke writes its switches with "/", NetDuke32 with "-".
enum class Dialect { hDuke, NetDuke32 };

// The create-room window's lists, in list order.
const QStringList& builtInMaps();  // 45 entries: "None", four separators, 40 maps
const QStringList& skills();
const QStringList& spawns();
const QStringList& hDukeGameTypes();
const QStringList& netDuke32GameTypes();

// Position of `text` in `list`, or -1.
int positionIn(const QStringList& list, const QString& text);

// The tokens of the value tables; empty where a position gives no token.
QString skillToken(int position, Dialect dialect);
QString spawnToken(int position, Dialect dialect);
QString builtInMapToken(int position, Dialect dialect);  // "/v2 /l10" or "-v2 -l10"
QString fraglimitToken(const QString& fraglimit, Dialect dialect);

// Host style: a head, then " " + token for each token.
class HostArguments {
  public:
    explicit HostArguments(QString head) : m_text(std::move(head)) {}
    void add(const QString& token);  // an empty token is one whose condition does not hold
    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

// Member style: each token followed by " ", the last one by nothing.
class MemberArguments {
  public:
    void addRaw(const QString& piece) { m_text += piece; }
    void add(const QString& token);  // an empty token is left out
    void addLast(const QString& token) { m_text += token; }
    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

// The folder part of an executable path, without the trailing separator unless it is a root;
// empty when the path names no folder.
QString folderOf(const QString& path);
// `folder` and `name` joined with the platform's separator.
QString joinPath(const QString& folder, const QString& name);

// Values from another machine land in a command line the games split at spaces and in
// "netlist.txt"; anything but plain addresses, ports, numbers and bare map names could smuggle
// in switches or file paths. The first unfit value is remembered for the room's log.
class ValueCheck {
  public:
    const QString& address(const QString& value);
    const QString& port(const QString& value);
    const QString& mapName(const QString& value);      // a file to copy
    const QString& mapArgument(const QString& value);  // a file to copy, named on the command line
    const QString& fraglimit(const QString& value);

    bool failed() const { return !m_refusal.isEmpty(); }
    const QString& refusal() const { return m_refusal; }

  private:
    void refuse(const QString& what, const QString& value, const QString& reason = {});
    QString m_refusal;
};

// A plan for the executable, in its folder.
LaunchPlan planFor(const QString& executablePath);
// The user map's copy into the game folder, removed afterwards unless it was there already.
void setMapCopy(LaunchPlan& plan, const QString& usermapsFolder, const QString& map);
// The plan with its parameters, or the refusal when a value was unfit.
LaunchPlanResult finishPlan(LaunchPlan plan, const QString& parameters, const ValueCheck& check);

bool isLaunchAddress(const QString& value);
bool isLaunchPort(const QString& value);
bool isLaunchMapName(const QString& value);
bool isLaunchMapArgument(const QString& value);
bool isLaunchFraglimit(const QString& value);

// Why a user map of this name cannot be played in a room, for the player to read; empty when it
// can. One rule for every room kind and role: the create-room window offers only the maps it
// lets through, and a launch refuses the others.
QString userMapNameProblem(const QString& map);

}  // namespace quorvane::launch
