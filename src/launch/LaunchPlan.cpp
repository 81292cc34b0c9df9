#include "launch/LaunchPlan.h"

namespace quorvane {

QByteArray peerListBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        // The values were checked to be plain ASCII before they got into the lines.
        bytes += line.toLatin1() + "\r\n";
    }
    return bytes;
}

}  // namespace quorvane
