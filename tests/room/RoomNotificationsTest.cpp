// The host's room tells the player in the background who joins and leaves, when everyone is
// ready, and when a member names the host in the room's chat.
#include "RoomServerWindowFixture.h"

#include "shell/Notifications.h"

#include <QSignalSpy>

namespace quorvane::testing {
namespace {

class RoomNotificationsTest : public RoomServerWindowFixture {};

TEST_F(RoomNotificationsTest, JoinsReadinessMentionsAndLeavesOfMyRoomAreTold) {
    Notifications& notifications = m_program->notifications();
    notifications.setProgramActive(false);
    QSignalSpy told(&notifications, &Notifications::told);
    auto toldKinds = [&told] {
        QStringList said;
        for (const QList<QVariant>& call : told) {
            said.append(call.at(1).toString());
        }
        return said;
    };
    signIn();
    createRoom(RoomKind::hDuke);
    EXPECT_TRUE(told.isEmpty()) << toldKinds().join(u'\n').toStdString();  // the host's own row

    ScriptedRoomMember& bob = join(QStringLiteral("Bob"));
    ASSERT_TRUE(waitUntil([&] { return host().members().memberCount() == 1; }));
    bob.send(QStringLiteral("RoomChat~Bob~ready when you are, host"));
    bob.send(QStringLiteral("ClientSentReadyMessage"));
    ASSERT_TRUE(waitUntil([&] { return told.size() >= 3; }));
    EXPECT_EQ(toldKinds(), (QStringList{"Bob joined your room.", "Bob: ready when you are, host",
                                        "Everyone in your room is ready."}));

    pumpEvents(std::chrono::milliseconds(timing::scaled(Notifications::kMinimumGap)));
    bob.close();
    ASSERT_TRUE(waitUntil([&] { return told.size() >= 4; }));
    EXPECT_EQ(toldKinds().last(), QStringLiteral("Bob left your room."));
}

}  // namespace
}  // namespace quorvane::testing
