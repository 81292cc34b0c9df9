/*
 * Takes the two server options the launcher handles itself off the command line and passes every
 * other argument on, in order, as the lobby's own.
 */
#include "core/LaunchArguments.h"

namespace quorvane {

namespace {

// Takes "--name VALUE" or "--name=VALUE" at position index; returns whether it was that option.
bool takeOption(const QStringList& arguments, qsizetype& index, const QString& name,
                std::optional<QString>& value, QStringList& problems) {
    const QString& argument = arguments.at(index);
    // The "=" form is checked first. "--master=host:2000" gives "host:2000", and "--master=" gives
    // an empty value.
    if (argument.startsWith(name + u'=')) {
        value = argument.mid(name.size() + 1);
        return true;
    }
    if (argument != name) {
        return false;
    }
    // A trailing option with no value is still consumed, so it never reaches the lobby arguments.
    if (index + 1 >= arguments.size()) {
        problems << QStringLiteral("The option %1 needs a value; it was ignored.").arg(name);
        return true;
    }
    // Advancing the index makes the loop skip the value. A repeated option overwrites the earlier
    // one.
    value = arguments.at(++index);
    return true;
}

}  // namespace

LaunchArguments launchArguments(const QStringList& arguments) {
    LaunchArguments result;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (!takeOption(arguments, index, QStringLiteral("--master"), result.master,
                        result.problems) &&
            !takeOption(arguments, index, QStringLiteral("--map-repository"), result.mapRepository,
                        result.problems)) {
            result.lobby << arguments.at(index);
        }
    }
    // A bare "-url", or one followed by an empty link, is dropped so the lobby starts without
    // arguments.
    if (result.lobby == QStringList{QStringLiteral("-url")} ||
        result.lobby == QStringList{QStringLiteral("-url"), QString()}) {
        result.lobby.clear();
    }
    return result;
}

}  // namespace quorvane
