// The program's own arguments. The desktop entry starts the program with "-url %u" so that
// "quorvex" links reach it; started from the menu, %u expands to nothing and a lone "-url" is
// left, which must not read as a link that fails to join. "--master" and "--map-repository"
// choose the servers for this run and are taken out before the lobby sees the rest.
#pragma once

#include <QStringList>

#include <optional>

namespace quorvane {

struct LaunchArguments {
    QStringList lobby;                     // what the lobby reads ("-url LINK")
    std::optional<QString> master;         // --master HOST[:PORT], unchecked
    std::optional<QString> mapRepository;  // --map-repository URL, unchecked
    QStringList problems;                  // one line for each option given without its value
};

// arguments without the program's name; a lone "-url" with no link is dropped.
LaunchArguments launchArguments(const QStringList& arguments);

}  // namespace quorvane
