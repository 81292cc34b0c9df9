// Country passes: the addresses read after the wait, looked up off the event loop, and only
// rows found in the country table handed back, up to the first address that ends the pass.
#include "location/CountryPass.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace quorvane::testing {
namespace {

// Written at build time (tests/location/write-country-database.pl).
const QString kTestCountries = QStringLiteral(QUORVANE_TEST_COUNTRIES);

struct Shown {
    int position;
    QString address;
    QString location;
    int flagImage;
};

class CountryPassTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        timing::setTimeScaleForTests(0.01);
    }
    void TearDown() override { timing::setTimeScaleForTests(1.0); }

    // Runs one pass over whatever m_addresses holds once the wait is over.
    std::vector<Shown> runPass(const QStringList& databases) {
        std::vector<Shown> shown;
        bool finished = false;
        CountryPass pass(databases, [this] { return m_addresses; });
        QObject::connect(&pass, &CountryPass::located, &pass, [&](const LocatedRow& row) {
            shown.push_back(
                {row.position, row.address, row.country->locationText(), row.country->flagImage});
        });
        QObject::connect(&pass, &CountryPass::finished, &pass, [&] { finished = true; });
        pass.start();
        m_addresses = m_addressesAfterWait;
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        return shown;
    }

    QStringList m_addresses;
    QStringList m_addressesAfterWait;
};

TEST_F(CountryPassTest, RowsFoundInTheTableAreShownUpToTheFirstThatEndsThePass) {
    m_addresses = {QStringLiteral(" ")};  // the host's address is reported during the wait
    m_addressesAfterWait = {QStringLiteral("2.125.160.216"),
                            QStringLiteral("192.168.0.4"),
                            QStringLiteral("2a02:d500::1"),
                            QStringLiteral("2001:218::1"),
                            QStringLiteral(" "),
                            QStringLiteral("89.160.20.115")};
    std::vector<Shown> shown =
        runPass({sandboxPath(QStringLiteral("GeoLite2-Country.mmdb")), kTestCountries});
    std::sort(shown.begin(), shown.end(),
              [](const Shown& a, const Shown& b) { return a.position < b.position; });
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].position, 0);
    EXPECT_EQ(shown[0].address, QStringLiteral("2.125.160.216"));
    EXPECT_EQ(shown[0].location,
              QStringLiteral("United Kingdom of Great Britain and Northern Ireland"));
    EXPECT_EQ(shown[0].flagImage, CountryTable::find(u"GB")->flagImage);
    // A private address is nowhere in the world but on the local network.
    EXPECT_EQ(shown[1].position, 1);
    EXPECT_EQ(shown[1].location, QStringLiteral("LAN"));
    EXPECT_EQ(shown[1].flagImage, CountryTable::kNoFlag);
    EXPECT_EQ(shown[2].position, 3);
    EXPECT_EQ(shown[2].location, QStringLiteral("Japan"));
}

// Without a database only the local network's addresses are placed, and the pass says where a
// database would go.
TEST_F(CountryPassTest, WithoutADatabaseOnlyLanRowsAreShownAndThePassSaysWhereItGoes) {
    m_addressesAfterWait = {QStringLiteral("2.125.160.216"), QStringLiteral("127.0.0.1"),
                            QStringLiteral(" "), QStringLiteral("10.1.2.3")};
    QStringList missing;
    const QString absent = sandboxPath(QStringLiteral("GeoLite2-Country.mmdb"));
    {
        CountryPass pass({absent}, [this] { return m_addressesAfterWait; });
        QObject::connect(&pass, &CountryPass::databaseMissing,
                         [&](const QString& line) { missing << line; });
        std::vector<int> positions;
        QObject::connect(&pass, &CountryPass::located,
                         [&](const LocatedRow& row) { positions.push_back(row.position); });
        bool finished = false;
        QObject::connect(&pass, &CountryPass::finished, [&] { finished = true; });
        pass.start();
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_EQ(positions, std::vector<int>{1});  // the blank ends the pass before 10.1.2.3
    }
    EXPECT_EQ(missing, QStringList{QStringLiteral("No country database was found: put "
                                                  "\"GeoLite2-Country.mmdb\" in \"%1\" to see the "
                                                  "countries of the people in a room.")
                                       .arg(QDir::toNativeSeparators(sandboxPath()))});

    m_addressesAfterWait = {};
    EXPECT_TRUE(runPass({kTestCountries}).empty());
}

TEST_F(CountryPassTest, APassWhoseOwnerIsGoneDeliversNothing) {
    // The one worker is kept busy, so the lookup is still queued when the pass goes away.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore release;
    pool.start([&release] { release.acquire(); });

    int delivered = 0;
    bool addressesRead = false;
    auto* pass = new CountryPass({kTestCountries}, [&addressesRead] {
        addressesRead = true;
        return QStringList{QStringLiteral("2.125.160.216")};
    });
    QObject::connect(pass, &CountryPass::located, [&delivered] { ++delivered; });
    QObject::connect(pass, &CountryPass::finished, [&delivered] { ++delivered; });
    pass->start();
    ASSERT_TRUE(waitUntil([&] { return addressesRead; }));
    delete pass;
    release.release();
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace quorvane::testing
