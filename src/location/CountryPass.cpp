/*
 * Runs one country pass for a members list. start waits, then lookUp reads the addresses and
 * candidate paths at that moment. It reports LAN rows at once and sends the remaining lookups to a
 * worker thread through QtConcurrent. The watcher brings the results back to this object's thread,
 * where each one that matched the country table is emitted as a LocatedRow. finished() ends every
 * path through lookUp, including passes with no addresses or no database.
 */
#include "location/CountryPass.h"

#include "location/CountryLookup.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

CountryPass::CountryPass(QStringList databaseCandidates, std::function<QStringList()> readAddresses,
                         QObject* parent)
    : QObject(parent),
      m_databaseCandidates(std::move(databaseCandidates)),
      m_readAddresses(std::move(readAddresses)) {
    // LocatedRow travels in a signal, so it must be registered to cross a queued connection.
    qRegisterMetaType<LocatedRow>();
}

void CountryPass::start() {
    // The wait runs on a timer owned by this object, so a pass whose object is destroyed first
    // never runs.
    timing::singleShot(kCountryPassWait, this, &CountryPass::lookUp);
}

void CountryPass::lookUp() {
    // The database is searched per pass, so a file added while running is found by the next pass.
    const QString database = findCountryDatabase(m_databaseCandidates);
    const QStringList addresses = m_readAddresses ? m_readAddresses() : QStringList();
    if (addresses.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    // No database places a local network's addresses: they are told apart here, as far as the
    // pass would go.
    for (int position = 0; position < addresses.size(); ++position) {
        // LAN rows are reported before the database check, so they show "LAN" even when no
        // database exists. The loop stops at the first text that is not an address, as
        // lookUpCountries does.
        if (isLanAddress(addresses[position])) {
            Q_EMIT located({position, addresses[position], &CountryTable::lan()});
        } else if (QHostAddress(addresses[position]).isNull()) {
            break;
        }
    }
    // No lookups run without a database, but the LAN rows above have already been reported.
    if (database.isEmpty()) {
        if (const QString line = countryDatabaseMissingLine(m_databaseCandidates);
            !line.isEmpty()) {
            Q_EMIT databaseMissing(line);
        }
        Q_EMIT finished();
        return;
    }
    // The watcher belongs to this object: if the window's pass goes away first, the results
    // are dropped instead of delivered to it.
    auto* watcher = new QFutureWatcher<QVector<CountryLookup>>(this);
    // addresses is captured by value, so results[position] lines up with the list actually looked
    // up. results may be shorter when the pass stopped early.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, addresses] {
        const QVector<CountryLookup> results = watcher->result();
        watcher->deleteLater();
        for (int position = 0; position < results.size(); ++position) {
            const CountryLookup& found = results[position];
            if (found.outcome != CountryLookup::Outcome::Found ||
                isLanAddress(addresses[position])) {
                continue;
            }
            // A code that is empty, unknown or not two ASCII characters gets no row, and the row
            // is left alone.
            if (const CountryTable::Row* country = CountryTable::find(found.code)) {
                Q_EMIT located({position, addresses[position], country});
            }
        }
        Q_EMIT finished();
    });
    // lookUpCountries runs on the global thread pool with copies of its arguments.
    watcher->setFuture(QtConcurrent::run(lookUpCountries, database, addresses));
}

}  // namespace quorvane
