// Country lookups in real MaxMind DB files: the test database MaxMind's writer makes at build
// time, and files that are missing or damaged.
#include "location/CountryLookup.h"
#include "support/TestSupport.h"

#include <QFile>

namespace quorvane::testing {
namespace {

using Outcome = CountryLookup::Outcome;

// Written at build time (tests/location/write-country-database.pl).
const QString kTestCountries = QStringLiteral(QUORVANE_TEST_COUNTRIES);

// One expected lookup. An empty code string means that no country code is expected.
struct LookupCase {
    const char* address;
    Outcome outcome;
    const char* code;
};

// Looks up each address on its own with lookUpCountry and compares outcome and code, streaming the
// address so a failure names it.
void expectLookups(const QString& database, std::initializer_list<LookupCase> cases) {
    for (const LookupCase& expected : cases) {
        const CountryLookup found = lookUpCountry(database, QString::fromLatin1(expected.address));
        EXPECT_EQ(found.outcome, expected.outcome) << expected.address;
        EXPECT_EQ(found.code, QString::fromLatin1(expected.code)) << expected.address;
    }
}

TEST(CountryLookupTest, FindsCountriesOfIPv4AndIPv6Addresses) {
    // Stops at once if the generated file is absent, rather than reporting every case as a wrong
    // outcome.
    ASSERT_TRUE(QFile::exists(kTestCountries));
    expectLookups(kTestCountries, {
                                      {"2.125.160.216", Outcome::Found, "GB"},
                                      {"89.160.20.115", Outcome::Found, "SE"},
                                      {"216.160.83.58", Outcome::Found, "US"},
                                      {"67.43.156.1", Outcome::Found, "BT"},
                                      {"198.51.100.7", Outcome::Found, "AQ"},
                                      {"203.0.113.9", Outcome::Found, "MN"},
                                      {"::ffff:203.0.113.9", Outcome::Found, "MN"},
                                      // A code the program's table lacks is still found.
                                      {"192.0.2.1", Outcome::Found, "XK"},
                                      {"2001:218::1", Outcome::Found, "JP"},
                                      {"2a02:d180::1", Outcome::Found, "DE"},
                                      // A record without a country: no code, no error.
                                      {"2a02:d500::1", Outcome::Found, ""},
                                      {"100.64.0.1", Outcome::Found, ""},
                                      {"1.1.1.1", Outcome::NoRecord, ""},
                                      {"192.168.1.20", Outcome::NoRecord, ""},
                                      {"127.0.0.1", Outcome::NoRecord, ""},
                                      {"2001:db8::1", Outcome::NoRecord, ""},
                                  });
}

TEST(CountryLookupTest, LocalNetworkAddressesAreToldApart) {
    for (const char* lan :
         {"10.0.0.2", "172.16.0.1", "172.31.255.255", "192.168.1.5", "127.0.0.1", "169.254.3.4",
          "::1", "fe80::1", "fd12:3456::1", "::ffff:192.168.0.9"}) {
        EXPECT_TRUE(isLanAddress(QString::fromLatin1(lan))) << lan;
    }
    for (const char* other : {"172.32.0.1", "11.0.0.1", "192.169.0.1", "89.160.20.115",
                              "2001:218::1", " ", "", "localhost", " 10.0.0.2"}) {
        EXPECT_FALSE(isLanAddress(QString::fromLatin1(other))) << other;
    }
}

// Non-numeric text, trailing spaces, a "~x" suffix and an octet of 256 all give NotAnAddress with
// either database.
TEST(CountryLookupTest, OnlyNumericAddressesAreLookedUp) {
    // Checked before the file is opened, so a missing database does not hide them.
    for (const QString& database : {kTestCountries, QStringLiteral("/nonexistent.mmdb")}) {
        expectLookups(database, {
                                    {" ", Outcome::NotAnAddress, ""},
                                    {"", Outcome::NotAnAddress, ""},
                                    {"localhost", Outcome::NotAnAddress, ""},
                                    {"2.125.160.216 ", Outcome::NotAnAddress, ""},
                                    {"2.125.160.216~x", Outcome::NotAnAddress, ""},
                                    {"2.125.160.256", Outcome::NotAnAddress, ""},
                                });
    }
}

// SandboxTest supplies sandboxPath and writeFile for files made in a scratch folder.
class CountryDatabaseFileTest : public SandboxTest {};

// An absent, empty, text-only or truncated file, and the sandbox folder itself, each give
// DatabaseUnreadable, and endsPass is true for that outcome.
TEST_F(CountryDatabaseFileTest, AMissingOrDamagedDatabaseEndsThePass) {
    QFile original(kTestCountries);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray whole = original.readAll();
    const QString files[] = {
        sandboxPath(QStringLiteral("missing.mmdb")),
        writeFile(QStringLiteral("empty.mmdb"), {}),
        writeFile(QStringLiteral("text.mmdb"), QByteArray("not a database\n").repeated(100)),
        // The metadata sits at the end: without it the file is not a database.
        writeFile(QStringLiteral("truncated.mmdb"), whole.left(whole.size() - 200)),
        sandboxPath(),
    };
    for (const QString& file : files) {
        const CountryLookup found = lookUpCountry(file, QStringLiteral("2.125.160.216"));
        EXPECT_EQ(found.outcome, Outcome::DatabaseUnreadable) << file.toStdString();
        EXPECT_TRUE(found.endsPass());
    }
}

TEST_F(CountryDatabaseFileTest, ADamagedSearchTreeIsReportedNotFollowed) {
    QFile original(kTestCountries);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray damaged = original.readAll();
    // The search tree comes first: point its records far outside the file.
    for (int i = 0; i < 4096 && i < damaged.size(); ++i) {
        damaged[i] = '\xff';
    }
    const QString file = writeFile(QStringLiteral("damaged.mmdb"), damaged);
    const CountryLookup found = lookUpCountry(file, QStringLiteral("2.125.160.216"));
    EXPECT_EQ(found.outcome, Outcome::DatabaseUnreadable);
}

TEST_F(CountryDatabaseFileTest, APassStopsAtTheFirstAddressThatEndsIt) {
    const QVector<CountryLookup> found = lookUpCountries(
        kTestCountries,
        {QStringLiteral("2.125.160.216"), QStringLiteral("10.1.1.1"),
         QStringLiteral("89.160.20.115"), QStringLiteral(" "), QStringLiteral("216.160.83.58")});
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found[0].code, QStringLiteral("GB"));
    EXPECT_EQ(found[1].outcome, Outcome::NoRecord);
    EXPECT_EQ(found[2].code, QStringLiteral("SE"));
    EXPECT_EQ(found[3].outcome, Outcome::NotAnAddress);

    EXPECT_EQ(lookUpCountries(sandboxPath(QStringLiteral("missing.mmdb")),
                              {QStringLiteral("2.125.160.216"), QStringLiteral("89.160.20.115")})
                  .size(),
              1);
}

TEST_F(CountryDatabaseFileTest, TheDatabaseBesideTheExecutableComesFirst) {
    // For the folder "bin", the first candidate is "bin/GeoLite2-Country.mmdb".
    const QStringList candidates = countryDatabaseCandidates(sandboxPath(QStringLiteral("bin")));
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(candidates.front(), sandboxPath(QStringLiteral("bin/GeoLite2-Country.mmdb")));

    // This makes a folder bearing the database's name, so findCountryDatabase must skip a path
    // that exists but is not a file.
    QDir(sandboxPath()).mkpath(QStringLiteral("folder/GeoLite2-Country.mmdb"));
    const QString second = writeFile(QStringLiteral("GeoLite2-Country.mmdb"), "x");
    // The bin candidate is absent and the folder one is a directory, so the third candidate, a
    // real file, is returned. When nothing qualifies, the result is an empty QString.
    EXPECT_EQ(
        findCountryDatabase({sandboxPath(QStringLiteral("bin/GeoLite2-Country.mmdb")),
                             sandboxPath(QStringLiteral("folder/GeoLite2-Country.mmdb")), second}),
        second);
    EXPECT_EQ(findCountryDatabase({sandboxPath(QStringLiteral("bin/GeoLite2-Country.mmdb"))}),
              QString());
}

}  // namespace
}  // namespace quorvane::testing
