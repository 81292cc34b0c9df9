// The member's room window of a player called "Alice" with game port 23513, against a scripted
// host on loopback, at the test time scale. The calls that lock and unlock the main window's
// menus are recorded.
#pragma once

#include "core/ConfigStore.h"
#include "core/Timing.h"
#include "fakes/ScriptedDialogs.h"
#include "fakes/ScriptedRoomHost.h"
#include "room/RoomWindow.h"
#include "support/TestSupport.h"

#include <memory>

namespace quorvane::testing {

class MemberRoomFixture : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        timing::setTimeScaleForTests(0.1);
        m_config = std::make_unique<ConfigStore>(sandboxPath("quorv.cfg"));
        m_window = std::make_unique<RoomWindow>(
            RoomWindow::Context{*m_config, m_dialogs, [] { return QStringLiteral("Alice"); },
                                [] { return QStringLiteral("23513"); },
                                [this](bool enabled) { m_menuCalls.append(enabled); }});
    }
    void TearDown() override {
        if (m_window) {
            m_window->close();
        }
        timing::setTimeScaleForTests(1.0);
    }

    ScriptedDialogs m_dialogs;
    ScriptedRoomHost m_host;
    std::unique_ptr<ConfigStore> m_config;
    std::unique_ptr<RoomWindow> m_window;
    QVector<bool> m_menuCalls;
};

}  // namespace quorvane::testing
