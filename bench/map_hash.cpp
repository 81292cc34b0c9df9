// Hashing a 64 MiB map while the window's event loop runs: the hash goes to a worker, so the
// loop must keep its pace. A 1 ms timer ticks throughout; its worst lateness is the longest the
// loop stalled. Prints that (and the same for the loop idle, as the machine's own noise) and the
// time the hash took.
#include "maptransfer/MapFingerprint.h"
#include "maptransfer/MapTransferProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace quorvane;

namespace {

// Ticks every millisecond and keeps the worst gap beyond that.
class StallMeter {
  public:
    StallMeter() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last - 1'000'000);
            m_last = now;
        });
    }
    void start() {
        m_worst = 0;
        m_clock.start();
        m_last = 0;
        m_tick.start();
    }
    double worstMilliseconds() const { return static_cast<double>(m_worst) / 1e6; }

  private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.map"));
    {
        QFile map(path);
        if (!map.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        for (qint64 written = 0; written < kMaxMapBytes; written += piece.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(piece.data()),
                                                  piece.size() / 4);
            map.write(piece);
        }
    }

    StallMeter meter;
    MapHasher hasher;
    QElapsedTimer hashClock;
    double idleStall = 0;
    QObject::connect(
        &hasher, &MapHasher::hashed,
        [&](const QString&, const std::optional<MapFingerprint>& fingerprint) {
            const qint64 hashTime = hashClock.elapsed();
            std::printf("map: %lld bytes, sha256 %s\n",
                        static_cast<long long>(fingerprint ? fingerprint->size : -1),
                        fingerprint ? fingerprint->sha256.constData() : "(unreadable)");
            std::printf("hash time: %lld ms\n", static_cast<long long>(hashTime));
            std::printf("longest event-loop stall while hashing: %.2f ms\n",
                        meter.worstMilliseconds());
            std::printf("longest event-loop stall idle, for comparison: %.2f ms\n", idleStall);
            app.quit();
        });
    // A second of the loop idle first, then the hash.
    meter.start();
    QTimer::singleShot(1000, [&] {
        idleStall = meter.worstMilliseconds();
        meter.start();
        hashClock.start();
        hasher.hash(path);
    });
    return app.exec();
}
