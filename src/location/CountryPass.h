// One country pass over a members list: after a short wait (so a row just added has its
// address), the rows' addresses are looked up in the country database on a worker thread and
// every row found in the country table is handed back on the event loop.
#pragma once

#include "core/Timing.h"
#include "location/CountryTable.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace quorvane {

// How long a pass waits before it reads the addresses.
inline constexpr timing::Milliseconds kCountryPassWait{2000};

struct LocatedRow {
    int position;                      // in the addresses read for the pass
    QString address;                   // looked up, so a caller can tell a row that moved meanwhile
    const CountryTable::Row* country;  // its flag image (or none) and "Location" text
};

class CountryPass : public QObject {
    Q_OBJECT
  public:
    // `databaseCandidates` are searched when the pass begins (see countryDatabaseCandidates);
    // `readAddresses` gives the rows' addresses at that moment.
    CountryPass(QStringList databaseCandidates, std::function<QStringList()> readAddresses,
                QObject* parent = nullptr);

    // Starts a pass. Passes may overlap (two members joining within the wait); each reads the
    // addresses for itself and they write the same values.
    void start();

  Q_SIGNALS:
    // Addresses of a local network are reported as "LAN", with or without a database. Other
    // rows without a record, or with a code the table lacks, are not reported: they stay as they
    // were. Nothing is reported after the first address that is not numeric or the first lookup
    // the database fails.
    void located(const quorvane::LocatedRow& row);
    void finished();
    // The pass found no database: the line tells the player where to put one.
    void databaseMissing(const QString& line);

  private:
    void lookUp();

    QStringList m_databaseCandidates;
    std::function<QStringList()> m_readAddresses;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(quorvane::LocatedRow)
