// Carries out one `LaunchPlan`, step by step as the host's or the member's launch calls for
// them: the map copy, "netlist.txt", "yang.txt" out and back in, the game's start and the news
// of its end. Every file is resolved in the plan's `GameFolder` by path; the program's own
// working folder never changes. The game runs detached, so destroying the launch (the program
// closing) only stops watching it.
#pragma once

#include "launch/CompatibilityFileMark.h"
#include "launch/LaunchPlan.h"
#include "platform/GameProcess.h"

#include <QObject>
#include <QString>

namespace quorvane {

class GameLaunch : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kYangRemovalFailed =
        "Error when trying to remove the file \"yang.txt\", this file can cause problems on "
        "launching hDuke.";

    enum class YangRemoval { NotThere, Removed, Failed };

    GameLaunch(LaunchPlan plan, CompatibilityFileMark& yangMark, QObject* parent = nullptr);

    const LaunchPlan& plan() const { return m_plan; }

    // Copies the user map into the game folder, overwriting; a failed copy is silent and the
    // game starts without it.
    void copyMap();
    // Writes "netlist.txt" with the plan's peer list, replacing an earlier one. Returns why it
    // could not, for the room's log; empty when written.
    QString writePeerList();
    // Sets "yang.txt" aside in the game folder for a plan that swaps it, and owes it back.
    YangRemoval removeYangFile();
    platform::GameStart start();
    bool isRunning() const { return m_game.isRunning(); }
    // Puts the owed "yang.txt" back after a game with players, byte for byte as the player had
    // it; the compatibility line only when the file set aside is gone. Nothing when nothing is
    // owed.
    void restoreYangFile();
    // Removes the map copy when the launch made it; a failed removal is silent.
    void removeMap();

  Q_SIGNALS:
    // The game has ended.
    void finished();

  private:
    QString inGameFolder(const char* name) const;

    LaunchPlan m_plan;
    CompatibilityFileMark& m_yangMark;
    platform::GameProcess m_game;
};

}  // namespace quorvane
