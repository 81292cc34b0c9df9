// Received text as it would go back out on the wire: the decoder turns every byte above 127 into
// U+FFFD, and a stray CR may sit inside a line; both would leave as "?" anyway. Keeping what we
// store in this form makes its length the exact number of bytes it costs in a line.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::master {

std::string toWireText(std::string_view decoded);

// Wire text with every control character (NUL, BEL, ESC, DEL...) as "?", like the high bytes:
// what the server passes on to other lobbies must not carry bytes that could upset a peer's
// display or its line handling.
std::string withoutControlCharacters(std::string_view text);

}  // namespace quorvane::master
