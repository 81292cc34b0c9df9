// A lobby wired to a scripted master server on loopback, with its own configuration file and
// scripted dialogs, every delay scaled down.
#pragma once

#include "core/ConfigStore.h"
#include "core/Timing.h"
#include "elements/Dialogs.h"
#include "fakes/FakeMasterServer.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/Lobby.h"
#include "lobby/MasterLink.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <memory>

namespace quorvane::testing {

class LobbyFixture : public SandboxTest {
  protected:
    static constexpr double kTimeScale = 0.01;

    void SetUp() override {
        SandboxTest::SetUp();
        timing::setTimeScaleForTests(kTimeScale);
        ASSERT_TRUE(m_master.listen());
        m_config = std::make_unique<ConfigStore>(sandboxPath(QStringLiteral("quorv.cfg")));
        makeLobby();
    }

    void TearDown() override {
        m_lobby.reset();
        m_link.reset();
        timing::setTimeScaleForTests(1.0);
    }

    virtual LobbyOptions lobbyOptions() {
        LobbyOptions options;
        options.masterAddress = QStringLiteral("127.0.0.1");
        options.masterPort = m_master.port();
        options.mapRepositoryUrl = m_mapRepositoryUrl;
        options.websiteUrl = QStringLiteral("http://example.invalid");
        options.updaterFolder = sandboxPath();
        options.applicationsFolder = sandboxPath(QStringLiteral("home/applications"));
        options.mimeAppsPath = sandboxPath(QStringLiteral("home/mimeapps.list"));
        options.executablePath = QStringLiteral("/opt/quorvane/quorvane");
        return options;
    }

    void makeLobby() {
        m_lobby.reset();
        m_link = std::make_unique<MasterLink>(QString(), 0);
        m_lobby = std::make_unique<Lobby>(*m_config, m_dialogs, *m_link, m_target, lobbyOptions());
        m_lobby->createLink();
    }

    // Connects as `nickname` and waits for the sign-in lines and the first rooms request.
    void signIn(const QString& nickname = QStringLiteral("alice")) {
        m_lobby->nickname().setText(nickname);
        m_lobby->pressConnect();
        ASSERT_TRUE(waitUntil([&] { return m_lobby->isConnected(); }));
        // Version check, nickname, extensions, rooms request.
        ASSERT_TRUE(m_master.waitForLines(4));
        m_master.clearLines();
    }

    // Sends lines from the master and waits until the lobby has handled them.
    void receive(const QStringList& lines) {
        for (const QString& line : lines) {
            m_master.sendLine(line);
        }
        pumpEvents(std::chrono::milliseconds(50));
    }

    QStringList userNames() const {
        QStringList names;
        for (int row = 0; row < m_lobby->users().rowCount(); ++row) {
            names.append(m_lobby->users().cell(row, 0));
        }
        return names;
    }

    QString m_mapRepositoryUrl = QStringLiteral("http://127.0.0.1:1");
    FakeMasterServer m_master;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<ConfigStore> m_config;
    JoinTarget m_target;
    std::unique_ptr<MasterLink> m_link;
    std::unique_ptr<Lobby> m_lobby;
};

}  // namespace quorvane::testing
