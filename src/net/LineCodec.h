// The text line transport every connection of the system speaks: one message per line,
// 7-bit ASCII on the wire, CR LF at the end. Pure C++ so the master server and the
// program share the exact same framing rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::net {

// A line longer than this before its LF is a read failure, and nothing longer is ever sent.
inline constexpr std::size_t kMaxLineBytes = 16384;

// UTF-8 of U+FFFD, what a received byte above 127 decodes to.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Incremental line decoder, fed with whatever bytes a socket delivered. It never touches a
// socket, so it is tested with plain strings.
class LineDecoder {
  public:
    enum class Status { Line, NeedMore, Overflow };

    struct Result {
        Status status;
        std::string line;  // UTF-8; set only when status is Line
    };

    // Appends received bytes. Returns false once the decoder has failed: bytes after an
    // overlong line are not framed any more, so the connection must be dropped.
    bool feed(std::string_view bytes);

    // Takes the next complete line out of the buffer.
    Result next();

    bool failed() const { return m_failed; }
    std::size_t bufferedBytes() const { return m_buffer.size() - m_consumed; }

  private:
    std::string m_buffer;
    std::size_t m_consumed = 0;
    std::size_t m_scanned = 0;  // bytes after m_consumed already searched for LF
    bool m_failed = false;
};

// Decodes one line's raw bytes (LF already removed): one trailing CR dropped, bytes below 128
// kept, every byte above 127 becomes U+FFFD.
std::string decodeLineBytes(std::string_view raw);

// Encodes UTF-8 text as one wire line: every character above 127 (and every byte of invalid
// UTF-8) becomes "?", as do CR and LF inside the text so a value can never split a line; CR LF
// is appended.
std::string encodeLine(std::string_view utf8Text);

// Like encodeLine, but refuses text whose encoded line would exceed kMaxLineBytes.
std::optional<std::string> encodeLineChecked(std::string_view utf8Text);

}  // namespace quorvane::net
