/*
 * Answers country lookups against a MaxMind DB file through libmaxminddb, one open, lookup and
 * close per address. An address text becomes a sockaddr without name resolution. lookUpIn then
 * maps each library error or missing field to an Outcome. lookUpCountries stops at the first
 * outcome that ends a pass. The remaining helpers locate the database file, recognise
 * local-network addresses without it, and word the log line for when no database is found.
 */
#include "location/CountryLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QtEndian>

// Brings the system's socket address types along.
#include <maxminddb.h>

#include <cstring>

namespace quorvane {
namespace {

// Builds the result; the code stays empty unless one is given.
CountryLookup outcome(CountryLookup::Outcome outcome, QString code = {}) {
    return {outcome, std::move(code)};
}

// The address as a socket address, without asking the resolver: only numeric forms count.
bool toSocketAddress(const QString& text, sockaddr_storage& storage) {
    QHostAddress address;
    // Text with surrounding whitespace is refused even though setAddress would take it. setAddress
    // accepts only numeric forms.
    if (text.trimmed() != text || !address.setAddress(text)) {
        return false;
    }
    // Zeroing leaves port, flow info and scope id at 0, since only the family and address are read
    // by the lookup.
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&storage);
        ipv4->sin_family = AF_INET;
        // toIPv4Address is in host byte order, while s_addr must be in network order.
        ipv4->sin_addr.s_addr = qToBigEndian(address.toIPv4Address());
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&storage);
        ipv6->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        // Copies all 16 address bytes in their network order.
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
        return true;
    }
    return false;
}

CountryLookup lookUpIn(MMDB_s& database, const sockaddr_storage& address) {
    int error = MMDB_SUCCESS;
    MMDB_lookup_result_s result =
        MMDB_lookup_sockaddr(&database, reinterpret_cast<const sockaddr*>(&address), &error);
    // An IPv6 address against an IPv4-only database counts as having no record, so the pass goes
    // on instead of stopping.
    if (error == MMDB_IPV6_LOOKUP_IN_IPV4_DATABASE_ERROR) {
        return outcome(CountryLookup::Outcome::NoRecord);
    }
    if (error != MMDB_SUCCESS) {
        return outcome(CountryLookup::Outcome::DatabaseUnreadable);
    }
    if (!result.found_entry) {
        return outcome(CountryLookup::Outcome::NoRecord);
    }
    MMDB_entry_data_s data;
    error = MMDB_get_value(&result.entry, &data, "country", "iso_code", nullptr);
    // A record without a country/iso_code path is still Found, just with an empty code.
    if (error == MMDB_LOOKUP_PATH_DOES_NOT_MATCH_DATA_ERROR) {
        return outcome(CountryLookup::Outcome::Found);
    }
    if (error != MMDB_SUCCESS) {
        return outcome(CountryLookup::Outcome::DatabaseUnreadable);
    }
    // A value that is absent or not a string is treated the same way: Found with no code.
    if (!data.has_data || data.type != MMDB_DATA_TYPE_UTF8_STRING) {
        return outcome(CountryLookup::Outcome::Found);
    }
    // The string points into the file and is not terminated.
    return outcome(CountryLookup::Outcome::Found,
                   QString::fromUtf8(data.utf8_string, static_cast<qsizetype>(data.data_size)));
}

}  // namespace

// Returns before touching the file when the address is not numeric. The database is closed on
// every path after a successful open.
CountryLookup lookUpCountry(const QString& databasePath, const QString& address) {
    sockaddr_storage socketAddress;
    if (!toSocketAddress(address, socketAddress)) {
        return outcome(CountryLookup::Outcome::NotAnAddress);
    }
    MMDB_s database;
    // encodeName gives the path in the file system's 8-bit encoding, which MMDB_open expects.
    if (MMDB_open(QFile::encodeName(databasePath).constData(), MMDB_MODE_MMAP, &database) !=
        MMDB_SUCCESS) {
        return outcome(CountryLookup::Outcome::DatabaseUnreadable);
    }
    CountryLookup found = lookUpIn(database, socketAddress);
    MMDB_close(&database);
    return found;
}

QVector<CountryLookup> lookUpCountries(const QString& databasePath, const QStringList& addresses) {
    QVector<CountryLookup> results;
    for (const QString& address : addresses) {
        results.append(lookUpCountry(databasePath, address));
        // The result that ends the pass is appended first, so callers see why the pass stopped.
        if (results.back().endsPass()) {
            break;
        }
    }
    return results;
}

// The program folder comes first, so a file put there wins over a system-wide copy.
QStringList countryDatabaseCandidates(const QString& programFolder) {
    const QString name = QString::fromLatin1(kCountryDatabaseFileName);
    QStringList candidates{QDir(programFolder).filePath(name)};
#ifdef Q_OS_LINUX
    candidates << QStringLiteral("/var/lib/GeoIP/") + name
               << QStringLiteral("/usr/share/GeoIP/") + name;
#endif
    return candidates;
}

QString findCountryDatabase(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        // Only a regular file counts; a directory or a missing path is skipped.
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

bool isLanAddress(const QString& text) {
    QHostAddress address;
    // Same numeric-only parse as the lookup, so anything refused there is not a LAN address
    // either.
    if (text.trimmed() != text || !address.setAddress(text)) {
        return false;
    }
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
        // Compares the top `bits` bits of the address with those of the network. With bits 12,
        // both are shifted right by 20.
        const auto in = [ipv4](quint32 network, int bits) {
            return (ipv4 >> (32 - bits)) == (network >> (32 - bits));
        };
        return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x7F000000, 8) ||
               in(0xA9FE0000, 16);
    }
    // IPv6 addresses rely on QHostAddress's own checks for loopback, link-local and unique local.
    return address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast();
}

QString countryDatabaseMissingLine(const QStringList& candidates) {
    if (candidates.isEmpty()) {
        return {};
    }
    // Names the folder of the first candidate, in the platform's own separator style.
    const QString folder = QDir::toNativeSeparators(QFileInfo(candidates.first()).absolutePath());
    return QStringLiteral(
               "No country database was found: put \"%1\" in \"%2\" to see the "
               "countries of the people in a room.")
        .arg(QString::fromLatin1(kCountryDatabaseFileName), folder);
}

}  // namespace quorvane
