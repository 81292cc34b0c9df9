/*
 * Picks the master server address and the map repository URL from the command-line options, then
 * the configuration file, then the given defaults. Each candidate is parsed strictly, and the
 * first one that parses wins. Every refused candidate becomes a problem line that names the value
 * finally used.
 */
#include "lobby/ServerChoice.h"

#include "core/ConfigStore.h"

#include <QUrl>

namespace quorvane {

namespace {

// Accepts ASCII letters, digits, dot and hyphen, and the colon only when an IPv6 form is allowed.
bool isHostCharacter(QChar c, bool colonAllowed) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'-' || (colonAllowed && c == u':');
}

bool isHost(const QString& host, bool ipv6) {
    // A host may be at most 253 characters long and may not start with a hyphen.
    if (host.isEmpty() || host.size() > 253 || host.startsWith(u'-')) {
        return false;
    }
    for (const QChar c : host) {
        if (!isHostCharacter(c, ipv6)) {
            return false;
        }
    }
    return true;
}

std::optional<quint16> parsePort(const QString& text) {
    bool ok = false;
    const uint port = text.toUInt(&ok, 10);
    // Only decimal ports from 1 to 65535 are taken, and a leading '+' is refused explicitly.
    if (!ok || port < 1 || port > 65535 || text.startsWith(u'+')) {
        return std::nullopt;
    }
    return quint16(port);
}

// A refused value as the log shows it: on one line, and not endless.
QString shown(const QString& value) {
    // Keeps at most 200 characters and turns control characters, DEL included, into '?', so the
    // value stays on one log line.
    QString text = value.left(200);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = u'?';
        }
    }
    return text;
}

QString describe(const MasterServerAddress& address) {
    // A host containing a colon is IPv6 and gets brackets, as in "[::1]:7000"; any other host
    // prints as "host:7000".
    return address.host.contains(u':')
               ? QStringLiteral("[%1]:%2").arg(address.host).arg(address.port)
               : QStringLiteral("%1:%2").arg(address.host).arg(address.port);
}

}  // namespace

std::optional<MasterServerAddress> parseMasterServer(const QString& text, quint16 defaultPort) {
    const QString value = text.trimmed();
    // In the bracketed form, "[::1]" takes the default port and "[::1]:7000" takes port 7000;
    // anything after ']' other than ':' and a valid port is refused.
    if (value.startsWith(u'[')) {
        const qsizetype close = value.indexOf(u']');
        if (close < 0 || !isHost(value.mid(1, close - 1), true)) {
            return std::nullopt;
        }
        const QString rest = value.mid(close + 1);
        if (rest.isEmpty()) {
            return MasterServerAddress{value.mid(1, close - 1), defaultPort};
        }
        const auto port = rest.startsWith(u':') ? parsePort(rest.mid(1)) : std::nullopt;
        if (!port) {
            return std::nullopt;
        }
        return MasterServerAddress{value.mid(1, close - 1), *port};
    }
    // Two or more colons mean an unbracketed IPv6 address, none means a name or IPv4 address, and
    // exactly one means host:port. For example, "host.lan:" fails because an empty port does not
    // parse.
    const qsizetype colons = value.count(u':');
    if (colons > 1) {
        // A bare IPv6 address: no port can follow it without brackets.
        return isHost(value, true) ? std::optional(MasterServerAddress{value, defaultPort})
                                   : std::nullopt;
    }
    if (colons == 0) {
        return isHost(value, false) ? std::optional(MasterServerAddress{value, defaultPort})
                                    : std::nullopt;
    }
    const qsizetype colon = value.indexOf(u':');
    const QString host = value.left(colon);
    const auto port = parsePort(value.mid(colon + 1));
    if (!isHost(host, false) || !port) {
        return std::nullopt;
    }
    return MasterServerAddress{host, *port};
}

std::optional<QString> parseMapRepository(const QString& text) {
    const QString value = text.trimmed();
    const QUrl url(value, QUrl::StrictMode);
    // Only an http or https URL with a host is taken, and it must have no query, fragment or user
    // info.
    if (!url.isValid() ||
        (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    QString address = url.toString(QUrl::FullyEncoded);
    while (address.endsWith(u'/')) {
        address.chop(1);
    }
    return address;
}

ChosenServers chooseServers(LobbyOptions defaults, const ServerChoiceInputs& commandLine,
                            const ConfigStore& config) {
    ChosenServers chosen{std::move(defaults), {}};
    LobbyOptions& options = chosen.options;

    // Each source in turn, strongest first; the first that parses wins.
    struct Source {
        std::optional<QString> value;
        QString name;
    };
    // A config value that is empty or only whitespace counts as absent, so it is neither used nor
    // reported.
    const QString masterKey = config.readText(kServersSection, kMasterServerKey);
    const QString mapKey = config.readText(kServersSection, kMapRepositoryKey);
    const Source masterSources[] = {
        {commandLine.masterOption, QStringLiteral("--master")},
        {masterKey.trimmed().isEmpty() ? std::nullopt : std::optional(masterKey),
         QStringLiteral("\"%1\" in quorv.cfg").arg(kMasterServerKey)},
    };
    const Source mapSources[] = {
        {commandLine.mapRepositoryOption, QStringLiteral("--map-repository")},
        {mapKey.trimmed().isEmpty() ? std::nullopt : std::optional(mapKey),
         QStringLiteral("\"%1\" in quorv.cfg").arg(kMapRepositoryKey)},
    };

    QStringList refusedMasters;
    for (const Source& source : masterSources) {
        if (!source.value) {
            continue;
        }
        // The current port is the default for a source that gives none; since the loop stops at
        // the first success, that is always the port from defaults.
        if (const auto address = parseMasterServer(*source.value, options.masterPort)) {
            options.masterAddress = address->host;
            options.masterPort = address->port;
            break;
        }
        refusedMasters << QStringLiteral(
                              "The master server \"%1\" given by %2 is not HOST or "
                              "HOST:PORT with a port from 1 to 65535")
                              .arg(shown(*source.value), source.name);
    }
    // Problems are written after the loop so each one names the address finally chosen, whether a
    // later source's or the default. Example: a refused --master followed by a valid config value
    // "host.lan:7000" gives "...; using host.lan:7000."
    const QString usedMaster = describe({options.masterAddress, options.masterPort});
    for (const QString& refused : refusedMasters) {
        chosen.problems << refused + QStringLiteral("; using %1.").arg(usedMaster);
    }

    QStringList refusedMaps;
    for (const Source& source : mapSources) {
        if (!source.value) {
            continue;
        }
        if (const auto address = parseMapRepository(*source.value)) {
            options.mapRepositoryUrl = *address;
            break;
        }
        refusedMaps << QStringLiteral(
                           "The map repository \"%1\" given by %2 is not an http:// "
                           "or https:// address")
                           .arg(shown(*source.value), source.name);
    }
    // The map repository works the same way: each refused source names the URL in use, which stays
    // the default when no source parses.
    for (const QString& refused : refusedMaps) {
        chosen.problems << refused + QStringLiteral("; using %1.").arg(options.mapRepositoryUrl);
    }
    return chosen;
}

}  // namespace quorvane
