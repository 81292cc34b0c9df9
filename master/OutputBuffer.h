// The bytes a connection still owes its client, as spans of shared buffers: an answer line of its
// own, or a stretch of the broadcast stream that every signed-in connection shares. Lines that
// follow each other in one buffer are one span, so a burst of chat goes out in one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::master {

struct Span {
    std::shared_ptr<const std::string> data;
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
};

// Every line sent to all signed-in users, once, in order, in chunks that are never moved once
// written. Each connection remembers the position up to which it has taken its share; its share
// of what came since is a span or two of the chunks, however many lines they hold.
class BroadcastStream {
  public:
    BroadcastStream();

    // `line` is a whole encoded line, CR LF included.
    void append(std::string_view line);
    std::uint64_t end() const { return m_end; }
    // Appends the spans of [from, end()) to `out`; `from` must not be older than the last trim.
    void spansSince(std::uint64_t from, std::vector<Span>& out) const;
    // Every connection has taken its share: only the chunk still being filled is kept.
    void trim();

  private:
    struct Chunk {
        std::shared_ptr<std::string> text;
        std::uint64_t start = 0;  // stream position of its first byte
    };

    std::vector<Chunk> m_chunks;  // oldest first; the last one is being filled
    std::uint64_t m_end = 0;
};

}  // namespace quorvane::master
