// Received text as it would go back out on the wire: the decoder turns every byte above 127 into
// U+FFFD, and a stray CR may sit inside a line; both would leave as "?" anyway. Keeping what we
// store in this form makes its length the exact number of bytes it costs in a line.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::master {

std::string toWireText(std::string_view decoded);

}  // namespace quorvane::master
