#include "room/RoomChatText.h"

#include "net/LineCodec.h"

namespace quorvane {

QString chatTextAsReceived(const QString& text) {
    std::string line = net::encodeLine(text.section(u'~', 0, 0).toStdString());
    line.resize(line.size() - 2);  // the CR LF that ends every line
    return QString::fromStdString(line);
}

}  // namespace quorvane
