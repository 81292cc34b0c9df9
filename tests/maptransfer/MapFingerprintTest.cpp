// A map's fingerprint: read in pieces, bounded like a map, and delivered back on the event loop
// only for the latest request.
#include "maptransfer/MapFingerprint.h"
#include "maptransfer/MapTransferProtocol.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>

namespace quorvane::testing {
namespace {

using MapFingerprintTest = SandboxTest;

// A fingerprint pairs the byte count with the lowercase hex SHA-256 of the whole content. A
// missing file and a file over kMaxMapBytes both give an empty optional rather than a fingerprint.
TEST_F(MapFingerprintTest, IsTheSizeAndSha256OfTheWholeFileAndNothingForWhatIsNoMap) {
    writeFile("abc.map", "abc");
    EXPECT_EQ(
        fingerprintOfFile(sandboxPath("abc.map")),
        (MapFingerprint{3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}));
    // Longer than one piece read.
    QByteArray long_(3 * 1024 * 1024 + 17, 'x');
    // Making only the last byte differ means the expected hash depends on the tail past the first
    // 3 MiB, so a reader that stopped after one piece would not match.
    long_[long_.size() - 1] = 'y';
    writeFile("long.map", long_);
    EXPECT_EQ(
        fingerprintOfFile(sandboxPath("long.map")),
        (MapFingerprint{long_.size(),
                        QCryptographicHash::hash(long_, QCryptographicHash::Sha256).toHex()}));

    EXPECT_FALSE(fingerprintOfFile(sandboxPath("missing.map")));
    QFile tooLarge(sandboxPath("large.map"));
    ASSERT_TRUE(tooLarge.open(QIODevice::WriteOnly));
    // One byte over kMaxMapBytes is the smallest size that must be refused, so the size bound is
    // checked right at its edge.
    ASSERT_TRUE(tooLarge.resize(kMaxMapBytes + 1));  // sparse: nothing is written
    tooLarge.close();
    EXPECT_FALSE(fingerprintOfFile(sandboxPath("large.map")));
}

TEST_F(MapFingerprintTest, OnlyTheLatestRequestIsAnsweredAndOnTheEventLoop) {
    writeFile("a.map", "first");
    writeFile("b.map", "second");
    MapHasher hasher;
    QStringList answered;
    bool onEventLoop = true;
    QObject::connect(&hasher, &MapHasher::hashed,
                     [&](const QString& path, const std::optional<MapFingerprint>& fingerprint) {
                         // A single emission off the application thread turns the flag false, and
                         // it then stays false.
                         onEventLoop = onEventLoop && QThread::currentThread() == qApp->thread();
                         answered.append(path + (fingerprint ? " hashed" : " unreadable"));
                     });
    hasher.hash(sandboxPath("a.map"));
    // The second request supersedes the first, so the answer for a.map must never be emitted, even
    // if its hashing finished.
    hasher.hash(sandboxPath("b.map"));
    ASSERT_TRUE(waitUntil([&] { return !hasher.isHashing(); }));
    pumpEvents(std::chrono::milliseconds(100));  // the stale one has had its chance
    EXPECT_EQ(answered, QStringList{sandboxPath("b.map") + " hashed"});
    EXPECT_TRUE(onEventLoop);

    hasher.hash(sandboxPath("a.map"));
    // Cancelling straight after a request drops it. After pumping, the list still holds only the
    // earlier answer for b.map.
    hasher.cancel();
    pumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(answered.size(), 1);
}

}  // namespace
}  // namespace quorvane::testing
