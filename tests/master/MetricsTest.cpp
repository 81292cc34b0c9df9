// The metrics listener's request parsing and answers, and the exposition text, as plain strings.
#include "HttpRequest.h"
#include "Metrics.h"

#include <gtest/gtest.h>

namespace quorvane::master {
namespace {

// Three outcomes of parseHttpRequest are checked: NeedMore while the blank line that ends the
// headers has not come, Good once it has, and Bad for a malformed request line. The status line
// that httpAnswer builds from each outcome is then checked.
TEST(MetricsTest, RequestsAreReadWhenWholeAndBounded) {
    using Status = HttpRequest::Status;
    // The header line is complete but the closing empty line is missing, so the parser asks for
    // more input instead of refusing the request.
    EXPECT_EQ(parseHttpRequest("GET /metrics HTTP/1.1\r\nHost: x\r\n").status, Status::NeedMore);
    const HttpRequest good = parseHttpRequest("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(good.status, Status::Good);
    EXPECT_EQ(good.target, "/metrics");
    // A bare LF line end and HTTP/1.0 are both read as a whole, good request.
    EXPECT_EQ(parseHttpRequest("GET /metrics HTTP/1.0\n\n").status, Status::Good);
    // Each of these fails on its request line: no target or version, a target without a leading
    // slash, a lowercase method, an unknown version, or a game line with no spaces at all.
    for (const char* bad :
         {"GET\r\n\r\n", "GET metrics HTTP/1.1\r\n\r\n", "get /metrics HTTP/1.1\r\n\r\n",
          "GET /metrics HTTP/2\r\n\r\n", "Globalchat~a~b\r\n\r\n"}) {
        EXPECT_EQ(parseHttpRequest(bad).status, Status::Bad) << bad;
    }
    // Headers that never end are refused once over the bound, not read for ever.
    EXPECT_EQ(
        parseHttpRequest("GET / HTTP/1.1\r\n" + std::string(kMaxHttpRequestBytes, 'h')).status,
        Status::Bad);

    // Keeps only the answer's first line, up to the first CR LF, so the checks below ignore
    // headers and body.
    const auto statusLine = [](const std::string& request) {
        const std::string answer = httpAnswer(parseHttpRequest(request), "body\n");
        return answer.substr(0, answer.find("\r\n"));
    };
    EXPECT_EQ(statusLine("GET /metrics HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 OK");
    // The query string does not stop the target from matching /metrics, so this still answers 200.
    EXPECT_EQ(statusLine("GET /metrics?x=1 HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine("GET / HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(statusLine("POST /metrics HTTP/1.1\r\n\r\n"), "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(statusLine("nonsense\r\n\r\n"), "HTTP/1.1 400 Bad Request");
    // The body given is one byte ("b"). The answer must end right after the blank line that closes
    // the headers, so HEAD sends no body yet still reports Content-Length 1.
    const std::string head = httpAnswer(parseHttpRequest("HEAD /metrics HTTP/1.1\r\n\r\n"), "b");
    EXPECT_TRUE(head.ends_with("Content-Length: 1\r\nConnection: close\r\n\r\n")) << head;
}

// Counts go in through Metrics::count and come out of renderMetrics. Each expected line is
// searched for anywhere in the rendered text, so order does not matter.
TEST(MetricsTest, EveryCounterIsExposedWithItsLabel) {
    Metrics metrics;
    metrics.count(receivedKeyword("Globalchat"));
    // A keyword with no counter of its own is counted under the label "other".
    metrics.count(receivedKeyword("NoSuchKeyword"));
    metrics.count(receivedKeyword("QuorvaneRoomsPush"));
    // The second argument adds several at once, and the line expected below reads 3.
    metrics.count(Sent::QuorvaneNotice, 3);
    metrics.count(Dropped::NotReading);
    metrics.count(Limited::ChatBytes);
    Gauges gauges;
    gauges.signedIn = 7;
    gauges.residentBytes = 4096;
    const std::string text = renderMetrics(metrics, gauges);
    // AddNickName was never counted yet appears with 0, and the rooms gauge gets its TYPE line
    // though the test never set it.
    for (const char* expected : {
             "quorvane_master_users_signed_in 7\n",
             "quorvane_master_lines_received_total{keyword=\"Globalchat\"} 1\n",
             "quorvane_master_lines_received_total{keyword=\"other\"} 1\n",
             "quorvane_master_lines_received_total{keyword=\"QuorvaneRoomsPush\"} 1\n",
             "quorvane_master_lines_received_total{keyword=\"AddNickName\"} 0\n",
             "quorvane_master_lines_sent_total{keyword=\"QuorvaneNotice\"} 3\n",
             "quorvane_master_clients_dropped_total{reason=\"not_reading\"} 1\n",
             "quorvane_master_rate_limit_hits_total{limit=\"chat_bytes_per_address\"} 1\n",
             "# TYPE quorvane_master_rooms gauge\n",
             "process_resident_memory_bytes 4096\n",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
}  // namespace quorvane::master
