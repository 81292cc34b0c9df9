// What the others in a room read of a chat text. A chat line's text ends at its first "~" on
// the room wire, and the wire carries 7-bit text, so a character above 127 (or a line break)
// arrives as "?". The sender's own log shows the line this way, so it never shows more than
// the others got.
#pragma once

#include <QString>

namespace quorvane {

inline constexpr const char* kChatTextHint =
    "Chat lines travel as plain ASCII text and end at the first \"~\", so the others see your "
    "line as shown here.";

QString chatTextAsReceived(const QString& text);

}  // namespace quorvane
