#include "hand_over_socket_posix.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "deadline.hpp"

namespace hub::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeaderBytes = 8;
constexpr char kTaken = 1;
constexpr char kRefused = 2;
// The whole frame of one connection must arrive within this, however it trickles in.
constexpr auto kFrameWait = std::chrono::seconds(5);
// Connections held at once; later ones wait in the listen backlog, and once that is full a
// later launch's connect fails at once and is tried again.
constexpr std::size_t kMaxConnections = 32;
// After the system refuses a connection (no descriptors left), accepting pauses this long.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t get_u32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

bool same_user(int socket) {
    struct ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

int poll_timeout(Clock::time_point deadline) { return static_cast<int>(milliseconds_until(deadline, INT_MAX)); }

// Waits until `fd` is ready for `events`, or has failed; false once `deadline` has passed.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const int left = poll_timeout(deadline);
        if (left == 0) return false;
        pollfd watch{fd, events, 0};
        const int ready = ::poll(&watch, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

// One byte, sent without waiting: a connection that has sent its frame has room for it.
void answer(int fd, char byte) { [[maybe_unused]] const auto sent = ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT); }

Delivery answer_read(int fd) {
    char byte = 0;
    for (;;) {
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got == 1) return byte == kRefused ? Delivery::refused : Delivery::taken;
        return Delivery::dropped;
    }
}

}  // namespace

std::string hand_over_frame(std::uint32_t marker, std::string_view text) {
    std::string bytes;
    bytes.reserve(kHeaderBytes + text.size());
    put_u32(bytes, marker);
    put_u32(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
    return bytes;
}

Delivery deliver_hand_over(const sockaddr_un& address, std::string_view frame, std::chrono::milliseconds answer_wait) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.open()) return Delivery::not_reached;
    // Without waiting: a full backlog fails at once instead of holding this launch.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Delivery::not_reached;
    // Another user's socket in our place is never spoken to.
    if (!same_user(fd.get())) return Delivery::not_reached;
    const auto deadline = Clock::now() + answer_wait;
    while (!frame.empty()) {
        const ssize_t wrote = ::send(fd.get(), frame.data(), frame.size(), MSG_NOSIGNAL);
        if (wrote > 0) {
            frame.remove_prefix(static_cast<std::size_t>(wrote));
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for(fd.get(), POLLOUT, deadline)) return Delivery::stalled;
        } else {
            // The instance closed its end; it may have said why first.
            return answer_read(fd.get());
        }
    }
    ::shutdown(fd.get(), SHUT_WR);
    if (!wait_for(fd.get(), POLLIN, deadline)) return Delivery::unanswered;
    return answer_read(fd.get());
}

struct HandOverServer::Connection {
    enum class State { reading, complete, finished };
    UniqueFd fd;
    Clock::time_point deadline;
    std::string bytes;
    std::size_t needed = kHeaderBytes;  // the frame's size, once its header is in
    State state = State::reading;

    // Takes what has arrived, without waiting. A frame that ends early, or announces a text
    // longer than an instance takes (refused unread), finishes the connection.
    void read() {
        char buffer[64 * 1024];
        while (state == State::reading) {
            const std::size_t want = std::min(sizeof buffer, needed - bytes.size());
            const ssize_t got = ::recv(fd.get(), buffer, want, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (got <= 0) {
                state = State::finished;
                return;
            }
            const bool had_header = bytes.size() >= kHeaderBytes;
            bytes.append(buffer, static_cast<std::size_t>(got));
            if (!had_header && bytes.size() == kHeaderBytes) {
                const std::uint32_t length = get_u32(std::string_view(bytes).substr(4));
                if (length > kMaxHandOverBytes) {
                    answer(fd.get(), kRefused);
                    state = State::finished;
                    return;
                }
                needed = kHeaderBytes + length;
                bytes.reserve(needed);
            }
            if (bytes.size() == needed) state = State::complete;
        }
    }
};

struct HandOverServer::Wake {
    UniqueFd event{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::atomic<bool> stopping{false};
    std::atomic<bool> taken{false};

    void signal() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto wrote = ::write(event.get(), &one, sizeof one);
    }
};

HandOverServer::HandOverServer(int listener, HandOverReceiver receiver, MainThreadPoster post)
    : listener_(listener), receiver_(std::move(receiver)), post_(std::move(post)), wake_(std::make_shared<Wake>()) {
    if (wake_->event.open()) thread_ = std::thread([this] { serve(); });
}

HandOverServer::~HandOverServer() {
    if (!thread_.joinable()) return;
    wake_->stopping = true;
    wake_->signal();
    thread_.join();
}

void HandOverServer::serve() {
    std::vector<pollfd> watch;
    auto accept_from = Clock::now();
    for (;;) {
        // Slots: the wake-up, the listener, then one per connection in order; a negative
        // descriptor is not watched.
        watch.clear();
        watch.push_back({wake_->event.get(), POLLIN, 0});
        const bool accepting = connections_.size() < kMaxConnections && Clock::now() >= accept_from;
        watch.push_back({accepting ? listener_ : -1, POLLIN, 0});
        auto next = connections_.size() < kMaxConnections && !accepting ? accept_from : Clock::time_point::max();
        for (const auto& connection : connections_) {
            const bool reading = connection.state == Connection::State::reading;
            watch.push_back({reading ? connection.fd.get() : -1, POLLIN, 0});
            if (reading) next = std::min(next, connection.deadline);
        }
        const int timeout = next == Clock::time_point::max() ? -1 : poll_timeout(next);
        if (::poll(watch.data(), watch.size(), timeout) < 0 && errno != EINTR) return;

        if (watch[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake_->event.get(), &count, sizeof count);
            if (wake_->stopping) return;
            if (wake_->taken.exchange(false)) with_main_thread_ = false;
        }
        const auto now = Clock::now();
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            Connection& connection = connections_[i];
            if (watch[2 + i].revents != 0) connection.read();
            // Time is up: what has arrived meanwhile still counts, a frame still short does not.
            if (connection.state == Connection::State::reading && connection.deadline <= now) {
                connection.read();
                if (connection.state == Connection::State::reading) connection.state = Connection::State::finished;
            }
        }
        if (watch[1].revents != 0 && !accept_connections()) accept_from = Clock::now() + kAcceptPause;
        hand_next_over();
        std::erase_if(connections_, [](const Connection& c) { return c.state == Connection::State::finished; });
    }
}

bool HandOverServer::accept_connections() {
    while (connections_.size() < kMaxConnections) {
        UniqueFd fd(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.open()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (!same_user(fd.get())) continue;
        Connection& connection = connections_.emplace_back();
        connection.fd = std::move(fd);
        connection.deadline = Clock::now() + kFrameWait;
    }
    return true;
}

void HandOverServer::hand_next_over() {
    for (Connection& connection : connections_) {  // oldest first
        if (connection.state != Connection::State::complete) continue;
        const std::string_view frame(connection.bytes);
        if (get_u32(frame) != kHandOverMarker) {
            // Not a hand-over: answered and ignored.
            answer(connection.fd.get(), kTaken);
            connection.state = Connection::State::finished;
            continue;
        }
        if (with_main_thread_) return;
        with_main_thread_ = true;
        connection.state = Connection::State::finished;
        auto once = std::make_shared<std::atomic<bool>>(false);
        HandOverTaken taken = [wake = wake_, once] {
            if (once->exchange(true)) return;
            wake->taken = true;
            wake->signal();
        };
        auto socket = std::make_shared<UniqueFd>(std::move(connection.fd));
        post_([receiver = receiver_, socket, taken = std::move(taken),
               launch = decode_hand_over(frame.substr(kHeaderBytes))]() mutable {
            receiver(std::move(launch), std::move(taken));
            // The later launch may end: its hand-over has arrived.
            answer(socket->get(), kTaken);
            socket->reset();
        });
    }
}

}  // namespace hub::platform
