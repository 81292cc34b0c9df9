// Which master server and map repository this run uses: the command line's choice wins over
// quorv.cfg's "[Servers]" keys, and those over the addresses the program was built with. A value
// that does not parse is refused with one log line naming it and what is used instead, so a typo
// never leaves the player connecting to nowhere without a word.
#pragma once

#include "lobby/LobbyOptions.h"

#include <QStringList>

#include <optional>

namespace quorvane {

class ConfigStore;

inline const QString kServersSection = QStringLiteral("Servers");
inline const QString kMasterServerKey = QStringLiteral("Master Server");
inline const QString kMapRepositoryKey = QStringLiteral("Map Repository");

struct MasterServerAddress {
    QString host;
    quint16 port = 0;
    bool operator==(const MasterServerAddress&) const = default;
};

// "HOST" (the port is defaultPort), "HOST:PORT", a bare IPv6 address, or "[IPv6]:PORT". A host
// is letters, digits, ".", "-" (and ":" inside an IPv6 address); a port is 1 to 65535.
std::optional<MasterServerAddress> parseMasterServer(const QString& text, quint16 defaultPort);

// An http or https address with a host and nothing after the path; returned without a trailing
// "/", since the download appends paths that begin with one.
std::optional<QString> parseMapRepository(const QString& text);

struct ServerChoiceInputs {
    std::optional<QString> masterOption;         // --master
    std::optional<QString> mapRepositoryOption;  // --map-repository
};

struct ChosenServers {
    LobbyOptions options;
    QStringList problems;  // one log line for each value refused
};

// defaults: the options as built (or as a test gives them); only the master's address and port
// and the map repository change.
ChosenServers chooseServers(LobbyOptions defaults, const ServerChoiceInputs& commandLine,
                            const ConfigStore& config);

}  // namespace quorvane
