/*
 * Turns the bytes received so far into one request status, then into one complete answer.
 * parseHttpRequest waits only for the blank line that ends the headers and then checks the request
 * line alone. httpAnswer maps the result to 400, 405, 404 or 200 with the metrics text, and for
 * HEAD it sends the headers but no body.
 */
#include "HttpRequest.h"

#include <algorithm>

namespace quorvane::master {

namespace {

// Content-Length stays the body's size even when head drops the body, as a HEAD answer must report
// it.
std::string answer(std::string_view status, std::string_view contentType, std::string_view body,
                   bool head = false) {
    std::string text = "HTTP/1.1 ";
    text.append(status).append("\r\nContent-Type: ").append(contentType);
    text.append("\r\nContent-Length: ").append(std::to_string(body.size()));
    text.append("\r\nConnection: close\r\n\r\n");
    if (!head) {
        text.append(body);
    }
    return text;
}

bool isToken(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

HttpRequest parseHttpRequest(std::string_view received) {
    HttpRequest request;
    const std::size_t headerEnd = received.find("\r\n\r\n");
    // A bare LF blank line also ends the headers, for clients that leave out CR.
    const std::size_t bareEnd = received.find("\n\n");
    const bool complete = headerEnd != std::string_view::npos || bareEnd != std::string_view::npos;
    if (!complete) {
        // The size bound applies only while no header end has arrived: 9000 bytes without one are
        // Bad, and fewer bytes keep waiting.
        request.status = received.size() > kMaxHttpRequestBytes ? HttpRequest::Status::Bad
                                                                : HttpRequest::Status::NeedMore;
        return request;
    }
    // From here on, every early return leaves the request Bad.
    request.status = HttpRequest::Status::Bad;
    std::string_view line = received.substr(0, received.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) {
        return request;
    }
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (!isToken(method) || target.empty() || target.front() != '/' ||
        (version != "HTTP/1.0" && version != "HTTP/1.1")) {
        return request;
    }
    request.status = HttpRequest::Status::Good;
    request.method = method;
    request.target = target;
    return request;
}

std::string httpAnswer(const HttpRequest& request, const std::string& metricsText) {
    if (request.status != HttpRequest::Status::Good) {
        return answer("400 Bad Request", "text/plain", "bad request\n");
    }
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) {
        return answer("405 Method Not Allowed", "text/plain", "only GET\n");
    }
    // The query is cut off, so "/metrics?x=1" is served as "/metrics"; min turns a missing '?'
    // (npos) into the whole target.
    const std::string_view path =
        std::string_view(request.target)
            .substr(0, std::min(request.target.find('?'), request.target.size()));
    if (path != "/metrics") {
        return answer("404 Not Found", "text/plain", "only /metrics\n", head);
    }
    return answer("200 OK", "text/plain; version=0.0.4; charset=utf-8", metricsText, head);
}

}  // namespace quorvane::master
