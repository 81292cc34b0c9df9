// The one HTTP request the metrics listener answers, read from whatever bytes have arrived: the
// parser never touches a socket, so it is tested with plain strings. Only the request line
// matters; headers are skipped, and the whole request is bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::master {

inline constexpr std::size_t kMaxHttpRequestBytes = 8192;

struct HttpRequest {
    enum class Status { Good, Bad, NeedMore };

    Status status = Status::NeedMore;
    std::string method;
    std::string target;
};

HttpRequest parseHttpRequest(std::string_view received);

// The whole answer to a request: status line, headers, body. `Connection: close` always: one
// request per connection.
std::string httpAnswer(const HttpRequest& request, const std::string& metricsText);

}  // namespace quorvane::master
