// The machine's own IPv4 address as other players on the same network reach it.
#pragma once

#include <QString>

namespace quorvane::platform {

// The first IPv4 address of an interface that is up and not loopback, in dotted form;
// "127.0.0.1" when the machine has none.
QString localIPv4Address();

}  // namespace quorvane::platform
