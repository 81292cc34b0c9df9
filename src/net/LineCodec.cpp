/*
 * Frames the text protocol. LineDecoder keeps received bytes in one buffer with a consumed offset,
 * so taking a line only moves the offset. It remembers how far it has already searched for LF, so
 * repeated next() calls on a partial line do not rescan it. Once a line passes kMaxLineBytes the
 * decoder fails for good and drops its buffer. Outbound, every non-ASCII character becomes "?";
 * inbound, every byte above 127 becomes U+FFFD.
 */
#include "net/LineCodec.h"

#include <algorithm>

namespace quorvane::net {

bool LineDecoder::feed(std::string_view bytes) {
    if (m_failed) {
        return false;
    }
    // Drop what earlier lines consumed before growing, so the buffer stays near one line.
    if (m_consumed > 0 && m_consumed * 2 >= m_buffer.size()) {
        // m_scanned counts from m_consumed, so moving the buffer's start here leaves it correct.
        m_buffer.erase(0, m_consumed);
        m_consumed = 0;
    }
    m_buffer.append(bytes);
    return true;
}

LineDecoder::Result LineDecoder::next() {
    if (m_failed) {
        return {Status::Overflow, {}};
    }
    // The search starts after the bytes an earlier NeedMore already searched, so each byte is
    // scanned once.
    const std::size_t begin = m_consumed + m_scanned;
    const std::size_t lf = m_buffer.find('\n', begin);
    if (lf == std::string::npos) {
        // With no LF, everything buffered has now been searched. More than kMaxLineBytes of it can
        // no longer make a legal line, so the decoder fails without waiting for the LF.
        m_scanned = m_buffer.size() - m_consumed;
        if (m_scanned > kMaxLineBytes) {
            m_failed = true;
            m_buffer.clear();
            m_consumed = 0;
            m_scanned = 0;
            return {Status::Overflow, {}};
        }
        return {Status::NeedMore, {}};
    }
    // The length counts every byte before the LF, the CR included, which matches the limit
    // encodeLineChecked applies.
    const std::size_t length = lf - m_consumed;
    if (length > kMaxLineBytes) {
        m_failed = true;
        m_buffer.clear();
        m_consumed = 0;
        m_scanned = 0;
        return {Status::Overflow, {}};
    }
    Result result{Status::Line,
                  decodeLineBytes(std::string_view(m_buffer).substr(m_consumed, length))};
    // Skips past the LF; when nothing is left, the buffer is emptied so its offsets restart at
    // zero.
    m_consumed = lf + 1;
    m_scanned = 0;
    if (m_consumed == m_buffer.size()) {
        m_buffer.clear();
        m_consumed = 0;
    }
    return result;
}

// Only one CR is stripped, so "a\r\r" decodes to "a\r". Each high byte becomes the three-byte
// U+FFFD, so the decoded text can be up to three times the raw length.
std::string decodeLineBytes(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1);
    }
    std::string text;
    text.reserve(raw.size());
    for (const char c : raw) {
        if (static_cast<unsigned char>(c) < 128) {
            text.push_back(c);
        } else {
            text.append(kReplacementCharacter);
        }
    }
    return text;
}

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    // Lead bytes 0xC0, 0xC1, 0xF5 and above, and continuation bytes standing alone are refused at
    // once. A sequence cut off by the end of the text also counts as invalid.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string encodeLine(std::string_view utf8Text) {
    std::string line;
    line.reserve(utf8Text.size() + 2);
    // A valid multibyte character becomes one "?" and is skipped whole. An invalid byte becomes
    // "?" and only that byte is skipped, so "\xC3\xA9" gives one "?" while two stray continuation
    // bytes give two.
    for (std::size_t i = 0; i < utf8Text.size();) {
        const auto c = static_cast<unsigned char>(utf8Text[i]);
        if (c < 128) {
            line.push_back(c == '\r' || c == '\n' ? '?' : static_cast<char>(c));
            ++i;
            continue;
        }
        line.push_back('?');
        i += std::max<std::size_t>(1, utf8SequenceLength(utf8Text, i));
    }
    line.append("\r\n");
    return line;
}

std::optional<std::string> encodeLineChecked(std::string_view utf8Text) {
    std::string line = encodeLine(utf8Text);
    // The limit counts the bytes before LF, so the CR is part of it.
    if (line.size() - 1 > kMaxLineBytes) {
        return std::nullopt;
    }
    return line;
}

}  // namespace quorvane::net
