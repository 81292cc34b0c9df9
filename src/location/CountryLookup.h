// Looking a member's address up in the MaxMind country database ("GeoLite2-Country.mmdb") for
// the members lists' "Location" column. Blocking file work: callers run it off the event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace quorvane {

inline constexpr const char* kCountryDatabaseFileName = "GeoLite2-Country.mmdb";

struct CountryLookup {
    enum class Outcome {
        Found,               // the database holds a record; `code` is its country code
        NoRecord,            // a private or local address, say: the row is left as it was
        NotAnAddress,        // not a numeric IPv4 or IPv6 address (the blank of an unreported one)
        DatabaseUnreadable,  // missing, not a MaxMind DB file, or corrupt
    };

    Outcome outcome;
    QString code;  // for Found: the record's "country"/"iso_code", empty without a country

    // A pass over a members list goes no further than a lookup that failed.
    bool endsPass() const {
        return outcome == Outcome::NotAnAddress || outcome == Outcome::DatabaseUnreadable;
    }
};

// Opens the database, looks `address` up and closes it again, so a file replaced meanwhile is
// used from the next lookup on.
CountryLookup lookUpCountry(const QString& databasePath, const QString& address);

// One lookup per address in order, ending with the first that ends a pass (which is included).
QVector<CountryLookup> lookUpCountries(const QString& databasePath, const QStringList& addresses);

// Where the database may be: in the program's folder first (see core/ProgramFolder.h: beside
// the executable, or the user's configuration folder for an installed program), then (on Linux)
// where MaxMind's updater installs it.
QStringList countryDatabaseCandidates(const QString& programFolder);

// The first candidate that is an existing file; empty when there is none.
QString findCountryDatabase(const QStringList& candidates);

// Whether `address` (numeric, IPv4 or IPv6) is one of a local network: private, loopback or
// link-local. No country database places those, and none is needed to say so.
bool isLanAddress(const QString& address);

// The room log's line for a missing database: where the player can put one (the first of the
// candidates); empty when there are no candidates.
QString countryDatabaseMissingLine(const QStringList& candidates);

}  // namespace quorvane
