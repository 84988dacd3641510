#include "test_support/loopback_http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace hub::test_support {

namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";

// ASCII-only lower-casing, which is enough for header names.
std::string lower_case(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

// Header names are compared case-insensitively and the first match wins; std::stoul skips the
// space after the colon, so "Content-Length: 12" gives 12. Without the header the body is empty.
std::size_t content_length(const RecordedRequest& request) {
    for (const auto& line : request.header_lines()) {
        const auto colon = line.find(':');
        if (colon != std::string::npos && lower_case(line.substr(0, colon)) == "content-length") {
            return std::stoul(line.substr(colon + 1));
        }
    }
    return 0;
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a peer that has closed give an error rather than a SIGPIPE for the
        // whole test process; the loop covers partial sends.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string RecordedRequest::request_line() const { return head.substr(0, head.find("\r\n")); }

std::vector<std::string> RecordedRequest::header_lines() const {
    std::vector<std::string> lines;
    // Skips the request line. The loop ends at the empty line (end == start) that the head's
    // closing "\r\n\r\n" always leaves.
    std::size_t start = head.find("\r\n") + 2;
    for (;;) {
        const auto end = head.find("\r\n", start);
        if (end == std::string::npos || end == start) return lines;
        lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
}

// Extra headers come as whole "Name: value" lines without CRLF; every such reply has an empty body
// and closes the connection.
CannedReply status_reply(int status, std::string_view reason, const std::vector<std::string>& headers) {
    CannedReply reply;
    reply.head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const auto& header : headers) reply.head += header + "\r\n";
    reply.head += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

// The wake byte stops serve even in the middle of a connection. The join comes before the closes
// because the thread still polls these descriptors.
LoopbackHttpServer::~LoopbackHttpServer() {
    (void)::write(wake_pipe_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

std::string LoopbackHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::wait_for_connections(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Gives up after 30 seconds with false. A connection counts once serve has closed it, even if
    // it never carried a whole request.
    return served_.wait_for(lock, std::chrono::seconds(30), [&] { return connections_served_ >= count; });
}

std::uint64_t LoopbackHttpServer::body_bytes_sent() const {
    std::lock_guard lock(mutex_);
    return body_bytes_sent_;
}

// True when `fd` has something to read; false once the server is being stopped.
bool LoopbackHttpServer::wait_readable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    // The wake byte is never read, so once written it stays pending and every later call returns
    // false, even when fd is also ready.
    return (fds[1].revents & POLLIN) == 0;
}

void LoopbackHttpServer::serve() {
    while (wait_readable(listener_)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and the loop waits again.
        if (connection < 0) continue;
        serve_connection(connection);
        ::close(connection);
        // Counted only after the close, so a test woken through served_ sees the connection fully
        // finished.
        std::lock_guard lock(mutex_);
        ++connections_served_;
        served_.notify_all();
    }
}

void LoopbackHttpServer::serve_connection(int connection) {
    std::string received;
    char buffer[65536];
    // false when the server is stopping, on a read error, or when the peer has closed.
    const auto read_more = [&] {
        if (!wait_readable(connection)) return false;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        received.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    // received may already hold body bytes past the head; they are kept for the body.
    while (received.find(kEndOfHead) == std::string::npos) {
        if (!read_more()) return;
    }
    RecordedRequest request;
    // head keeps its closing blank line: for "GET / HTTP/1.1\r\n\r\n" the marker is found at 14,
    // so head_length is 18.
    const auto head_length = received.find(kEndOfHead) + kEndOfHead.size();
    request.head = received.substr(0, head_length);
    const std::size_t body_length = content_length(request);
    // A client that closes before its whole body arrives leaves no record and no reply.
    while (received.size() < head_length + body_length) {
        if (!read_more()) return;
    }
    request.body = received.substr(head_length, body_length);
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so requests() shows it even when the reply is silent.
        requests_.push_back(request);
    }

    const CannedReply reply = handler_(request);
    if (reply.silent) {
        // Holds the connection until the client gives up or the server stops.
        while (read_more()) {
        }
        return;
    }
    if (!send_all(connection, reply.head)) return;
    // Filler goes out in chunks of at most 64 KiB: 100000 filler bytes are sent as 65536 and then
    // 34464.
    const std::string chunk(65536, 'x');
    std::uint64_t sent = 0;
    while (sent < reply.filler_bytes) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), reply.filler_bytes - sent));
        // A peer that closes stops the filler; sent then counts only the chunks fully sent.
        if (!send_all(connection, std::string_view(chunk).substr(0, n))) break;
        sent += n;
    }
    std::lock_guard lock(mutex_);
    // Overwritten for each reply whose head was sent, so it holds the latest such count, not a
    // total.
    body_bytes_sent_ = sent;
}

}  // namespace hub::test_support
