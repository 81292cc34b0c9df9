// A member's launch on the host's "TimeToLaunchGame": its plan from the settings and member
// table the host sent last, the files laid into its game folder, the member marked not ready,
// the game started and, when it has ended, the folder put back as it was. Every wait is a timer
// and the game's end an event: the room connection, chat and pings go on while it runs.
//
// The launch line comes from the host, a stranger: one launch starts at most every
// kLaunchGap, and none while a box an earlier launch opened is still on screen, so a burst of
// launch lines starts one game and opens at most one box.
#pragma once

#include "core/Timing.h"
#include "elements/Dialogs.h"
#include "launch/LaunchSequence.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class Button;
class CompatibilityFileMark;
class ConfigStore;
class MemberRoom;

class MemberLaunch : public LaunchSequence {
    Q_OBJECT
  public:
    static constexpr const char* kLaunching = "Launching game....";
    static constexpr const char* kLaunchingNBlood = "Launching game...";
    static constexpr const char* kClosed = "Game has closed...";
    static constexpr const char* kIgnoredWhileRunning =
        "The host asked to launch again; ignored, since your game is still running.";

    static constexpr timing::Milliseconds kLaunchGap{5000};

    struct Member {
        MemberRoom& room;
        ConfigStore& config;
        Dialogs& dialogs;
        Button& getRoomsList;  // the lobby's
        CompatibilityFileMark& yangMark;
    };

    explicit MemberLaunch(Member member, QObject* parent = nullptr);
    ~MemberLaunch() override;

    // Started by the room window's launch line.
    void ClientLaunchhDukeGame();

  private:
    void startGame();
    void gameEnded() override;
    void finish();
    bool mayStart();
    void showBox(const QString& text, Dialogs::Icon icon);

    bool roomOpen() const;
    void log(const QString& line);

    Member m_member;
    quint64 m_roomShowing = 0;
    QString m_sourcePort;
    QElapsedTimer m_lastStart;  // invalid until the first launch
    bool m_boxOpen = false;
};

}  // namespace quorvane
