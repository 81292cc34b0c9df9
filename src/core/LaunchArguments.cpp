#include "core/LaunchArguments.h"

namespace quorvane {

QStringList launchArguments(const QStringList& arguments) {
    if (arguments == QStringList{QStringLiteral("-url")} ||
        arguments == QStringList{QStringLiteral("-url"), QString()}) {
        return {};
    }
    return arguments;
}

}  // namespace quorvane
