/*
 * Gives the operating system's host name for this machine, through Qt.
 */
#include "platform/ComputerName.h"

#include <QSysInfo>

namespace quorvane::platform {

QString computerName() {
    return QSysInfo::machineHostName();
}

}  // namespace quorvane::platform
