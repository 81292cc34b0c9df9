// The host's room map on a real file: announced once hashed, again after a change, a burst of
// rewrites announced once, and a launch refused while members may still hold an older copy or
// while the file is gone.
#include "room/HostRoomMap.h"

#include "core/Timing.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>

#include <filesystem>
#include <vector>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

net::RoomMapAnnouncement announcementOf(const QByteArray& content) {
    return {"night.map", static_cast<std::size_t>(content.size()),
            QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().toStdString()};
}

class HostRoomMapTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        QObject::connect(
            &m_map, &HostRoomMap::announced,
            [this](const net::RoomMapAnnouncement& map) { m_announced.push_back(map); });
        writeFile("night.map", "the first night");
        m_map.watch(sandboxPath("night.map"), "night.map");
        ASSERT_TRUE(waitUntil([&] { return m_announced.size() == 1; }));
        ASSERT_EQ(m_announced.front(), announcementOf("the first night"));
    }
    void TearDown() override { timing::setTimeScaleForTests(1.0); }

    QStringList m_log;
    HostRoomMap m_map{[this](const QString& line) { m_log.append(line); }};
    std::vector<net::RoomMapAnnouncement> m_announced;
};

TEST_F(HostRoomMapTest, ABurstOfRewritesIsAnnouncedOnceAsTheLastCopy) {
    EXPECT_TRUE(m_map.launchRefusal().isEmpty());  // the room's first hash is no change
    QByteArray last;
    for (int i = 0; i < 40; ++i) {
        last = "night, take " + QByteArray::number(i);
        writeFile("night.map", last);
        pumpEvents(5ms);
    }
    ASSERT_TRUE(waitUntil([&] { return m_announced.size() >= 2; }));
    pumpEvents(timing::kMapQuiet * 3);
    ASSERT_EQ(m_announced.size(), 2u);
    EXPECT_EQ(m_announced.back(), announcementOf(last));
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(HostRoomMapTest, ALaunchIsRefusedFromTheChangeUntilMembersHadTimeToCheck) {
    timing::setTimeScaleForTests(0.2);
    // Asked before the watcher has said anything: the file's size and time tell.
    writeFile("night.map", "the second night, longer");
    EXPECT_EQ(m_map.launchRefusal(), HostRoomMap::kChanged);
    ASSERT_TRUE(waitUntil([&] { return m_announced.size() == 2; }));
    EXPECT_EQ(m_announced.back(), announcementOf("the second night, longer"));
    EXPECT_EQ(m_map.launchRefusal(), HostRoomMap::kChanged);
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kMapRecheckGrace)));
    EXPECT_TRUE(m_map.launchRefusal().isEmpty());
    // Written back as it was: the same bytes are no change.
    writeFile("night.map", "the first night");
    ASSERT_TRUE(waitUntil([&] { return m_announced.size() == 3; }));
    writeFile("night.map", "the first night");
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kMapQuiet) * 4));
    EXPECT_EQ(m_announced.size(), 3u);
}

TEST_F(HostRoomMapTest, AMapThatGoesAwayIsSaidOnceAndRefusesTheLaunchUntilItIsBack) {
    timing::setTimeScaleForTests(0.2);
    ASSERT_TRUE(QFile::remove(sandboxPath("night.map")));
    const QString gone = QString::fromLatin1(HostRoomMap::kUnreadable).arg("night.map");
    ASSERT_TRUE(waitUntil([&] { return m_log.contains(gone); }));
    // Other maps coming and going in the folder say nothing more.
    writeFile("other.map", "x");
    QFile::remove(sandboxPath("other.map"));
    EXPECT_EQ(m_map.launchRefusal(),
              QString::fromLatin1(HostRoomMap::kRefusedUnreadable).arg("night.map"));
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kMapQuiet) * 4));
    EXPECT_EQ(m_log, QStringList{gone});
    EXPECT_EQ(m_announced.size(), 1u);

    writeFile("night.map", "night, fixed");
    ASSERT_TRUE(waitUntil([&] { return m_announced.size() == 2; }));
    EXPECT_EQ(m_announced.back(), announcementOf("night, fixed"));
    EXPECT_EQ(m_map.launchRefusal(), HostRoomMap::kChanged);
    EXPECT_EQ(m_log, QStringList{gone});
}

// Editors save by writing a new file and renaming it over the old one: the watch follows the
// file now at the path, so a later change written in place is seen too.
TEST_F(HostRoomMapTest, AMapSavedByReplacingTheFileIsFollowed) {
    timing::setTimeScaleForTests(0.2);
    writeFile("night.map.tmp", "night, saved anew");
    std::filesystem::rename(sandboxPath("night.map.tmp").toStdString(),
                            sandboxPath("night.map").toStdString());
    ASSERT_TRUE(waitUntil([&] { return m_announced.size() == 2; }));
    EXPECT_EQ(m_announced.back(), announcementOf("night, saved anew"));
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kMapQuiet) * 2));
    writeFile("night.map", "night, touched up in place");
    ASSERT_TRUE(waitUntil([&] { return m_announced.size() == 3; }));
    EXPECT_EQ(m_announced.back(), announcementOf("night, touched up in place"));
}

}  // namespace
}  // namespace quorvane::testing
