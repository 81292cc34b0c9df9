// "Copy room link": the address the master server reports for the host and the room's port,
// and a word in the room log instead while that address is not known.
#include "RoomServerWindowFixture.h"

#include "room/HostRoomLink.h"

namespace quorvane::testing {
namespace {

class HostRoomLinkTest : public RoomServerWindowFixture {};

TEST_F(HostRoomLinkTest, TheLinkNamesTheAddressTheMasterReportsAndTheRoomsPort) {
    signIn();
    createRoom(RoomKind::hDuke);
    EXPECT_EQ(copyableRoomLink(host()), QString());
    EXPECT_EQ(host().log().lastLine(), QString::fromLatin1(kRoomLinkUnknown));

    m_master.sendLine(QStringLiteral("YourRemoteIP~203.0.113.7"));
    ASSERT_TRUE(waitUntil(
        [&] { return host().members().cell(0, membercol::kRemoteIps) == "203.0.113.7"; }));
    EXPECT_EQ(copyableRoomLink(host()), QStringLiteral("quorvex://203.0.113.7:%1").arg(m_roomPort));

    host().close();
    EXPECT_EQ(copyableRoomLink(host()), QString());
}

}  // namespace
}  // namespace quorvane::testing
