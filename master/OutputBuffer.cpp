#include "OutputBuffer.h"

#include <algorithm>

namespace quorvane::master {

namespace {

// Big enough that a chunk holds many chat lines, and at least one line of the longest kind.
constexpr std::size_t kChunkBytes = 64 * 1024;

std::shared_ptr<std::string> newChunk() {
    auto text = std::make_shared<std::string>();
    text->reserve(kChunkBytes);
    return text;
}

}  // namespace

BroadcastStream::BroadcastStream() {
    m_chunks.push_back({newChunk(), 0});
}

void BroadcastStream::append(std::string_view line) {
    std::string* text = m_chunks.back().text.get();
    // A chunk never grows past its reserve: spans handed out point into it.
    if (text->size() + line.size() > text->capacity()) {
        auto chunk = newChunk();
        if (line.size() > chunk->capacity()) {
            chunk->reserve(line.size());
        }
        m_chunks.push_back({std::move(chunk), m_end});
        text = m_chunks.back().text.get();
    }
    text->append(line);
    m_end += line.size();
}

void BroadcastStream::spansSince(std::uint64_t from, std::vector<Span>& out) const {
    for (const Chunk& chunk : m_chunks) {
        const std::uint64_t chunkEnd = chunk.start + chunk.text->size();
        if (chunkEnd <= from) {
            continue;
        }
        const auto begin = static_cast<std::size_t>(std::max(from, chunk.start) - chunk.start);
        const std::size_t end = chunk.text->size();
        // The chunk being filled is the same buffer the spans point into, so a span that ends
        // where the connection's last one ended is simply widened.
        if (!out.empty() && out.back().data == chunk.text && out.back().end == begin) {
            out.back().end = end;
        } else {
            out.push_back({chunk.text, begin, end});
        }
    }
}

void BroadcastStream::trim() {
    if (m_chunks.size() > 1) {
        m_chunks.erase(m_chunks.begin(), m_chunks.end() - 1);
    }
}

}  // namespace quorvane::master
