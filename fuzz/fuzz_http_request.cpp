// The metrics listener's request parser with arbitrary bytes: it must never read past what it
// was given, must decide once the request is over its bound, and every answer must be whole.
#include "HttpRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::master;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Fed as a socket would: growing prefixes.
    for (std::size_t end = 0; end <= bytes.size(); end += 1 + end / 2) {
        const HttpRequest request = parseHttpRequest(bytes.substr(0, end));
        if (request.status == HttpRequest::Status::NeedMore && end > kMaxHttpRequestBytes) {
            std::abort();
        }
        if (request.status != HttpRequest::Status::NeedMore) {
            const std::string answer = httpAnswer(request, "metrics\n");
            if (!answer.starts_with("HTTP/1.1 ") || answer.find("\r\n\r\n") == std::string::npos) {
                std::abort();
            }
        }
    }
    return 0;
}
