// The wire's lines are bytes (std::string, as the net layer parses them); the windows' logic
// holds QString. The few conversions between them, named once for every file that speaks a wire.
#pragma once

#include "net/Fields.h"

#include <QString>

#include <string>

namespace quorvane::wirestrings {

inline QString text(const std::string& value) {
    return QString::fromStdString(value);
}

inline std::string bytes(const QString& value) {
    return value.toStdString();
}

inline net::Fields fieldsOf(const QString& line) {
    return net::Fields::split(line.toStdString());
}

}  // namespace quorvane::wirestrings
