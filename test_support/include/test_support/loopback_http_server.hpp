#pragma once
// Test helper: a small HTTP/1.1 server on 127.0.0.1 that records each raw request and
// answers it as the test asks. One connection at a time, one request per connection.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hub::test_support {

struct RecordedRequest {
    std::string head;  // request line and header lines, each with its CRLF, and the blank line
    std::string body;  // as many bytes as Content-Length said

    std::string request_line() const;
    std::vector<std::string> header_lines() const;  // in order, without the CRLF
};

struct CannedReply {
    std::string head;                // status line and headers, blank line included
    std::uint64_t filler_bytes = 0;  // body bytes sent after the head, until the peer leaves
    bool silent = false;             // answers nothing and holds the connection open
};

// "HTTP/1.1 <status> <reason>" with the extra header lines and an empty body.
CannedReply status_reply(int status, std::string_view reason, const std::vector<std::string>& headers = {});

class LoopbackHttpServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string base_url() const;  // "http://127.0.0.1:<port>"
    std::vector<RecordedRequest> requests() const;

    // Waits (at most 30 s) until `count` connections have been served to their end; false
    // when they were not. Then body_bytes_sent() is final.
    bool wait_for_connections(std::size_t count);
    std::uint64_t body_bytes_sent() const;

private:
    void serve();
    void serve_connection(int connection);
    bool wait_readable(int fd) const;

    Handler handler_;
    int listener_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable served_;
    std::vector<RecordedRequest> requests_;
    std::size_t connections_served_ = 0;
    std::uint64_t body_bytes_sent_ = 0;
    std::thread thread_;
};

}  // namespace hub::test_support
