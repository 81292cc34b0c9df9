// The operating system's name for this machine, sent with the nickname when signing in.
#pragma once

#include <QString>

namespace quorvane::platform {

QString computerName();

}  // namespace quorvane::platform
