/*
 * Turns decoded text into the bytes it would cost on the wire. Each replacement-character
 * sequence, CR and byte above 127 becomes one "?". withoutControlCharacters then also replaces the
 * control bytes.
 */
#include "WireText.h"

#include "net/LineCodec.h"

namespace quorvane::master {

std::string toWireText(std::string_view decoded) {
    std::string text;
    text.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size();) {
        // This is checked before the per-byte test so that the whole sequence becomes a single "?"
        // rather than being handled byte by byte.
        if (decoded.substr(i, net::kReplacementCharacter.size()) == net::kReplacementCharacter) {
            text.push_back('?');
            i += net::kReplacementCharacter.size();
            continue;
        }
        const char c = decoded[i];
        text.push_back(c == '\r' || static_cast<unsigned char>(c) > 127 ? '?' : c);
        ++i;
    }
    return text;
}

std::string withoutControlCharacters(std::string_view text) {
    std::string clean(text);
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return clean;
}

}  // namespace quorvane::master
