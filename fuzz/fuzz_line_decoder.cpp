// Feeds arbitrary bytes, in arbitrary pieces, to the line decoder and field splitter: nothing a
// peer sends may crash them, and every line they hand out must respect the limit.
#include "net/Fields.h"
#include "net/LineCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::net;
    LineDecoder decoder;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    std::size_t piece = size > 0 ? (data[0] % 17) + 1 : 1;
    while (position < input.size()) {
        if (!decoder.feed(input.substr(position, piece))) {
            break;
        }
        position += piece;
        for (auto result = decoder.next(); result.status == LineDecoder::Status::Line;
             result = decoder.next()) {
            // Each input byte becomes at most three bytes of text.
            if (result.line.size() > 3 * kMaxLineBytes) {
                std::abort();
            }
            const Fields fields = Fields::split(result.line);
            const Fields list = Fields::split(result.line, kListSeparator);
            (void)fields.at(fields.size() + 5);
            (void)list.keyword();
            if (result.line.find('\n') != std::string::npos) {
                std::abort();
            }
            const std::string wire = encodeLine(result.line);
            if (wire.find('\n') != wire.size() - 1) {
                std::abort();
            }
        }
    }
    return 0;
}
