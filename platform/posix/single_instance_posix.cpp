#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/user_locations.hpp"
#include "text/utf8.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a later launch waits for the instance that holds the lock to listen, and then
// for its answer. An instance that takes longer has the message in its socket anyway.
constexpr auto kListenWait = std::chrono::seconds(5);
constexpr int kAnswerWaitMs = 10'000;
// A peer that sends nothing for this long is dropped.
constexpr int kReadWaitMs = 5'000;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kMaxTextBytes = 1 << 20;
constexpr char kAnswer = 1;

// The directory only this user may enter: owned by the user, no access for anyone else,
// not a link.
bool is_private_directory(const fs::path& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when it is the user's private directory; else a 0700 directory of the
// user under the temporary directory.
std::optional<fs::path> guard_directory(std::string_view identifier) {
    if (auto runtime = environment_variable("XDG_RUNTIME_DIR")) {
        const fs::path path(*runtime);
        if (path.is_absolute() && is_private_directory(path)) return path;
    }
    fs::path temporary("/tmp");
    if (auto tmpdir = environment_variable("TMPDIR"); tmpdir && fs::path(*tmpdir).is_absolute()) temporary = *tmpdir;
    const fs::path path = temporary / (std::string(identifier) + "-" + std::to_string(::getuid()));
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!is_private_directory(path)) return std::nullopt;
    return path;
}

bool same_user(int socket) {
    struct ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

std::optional<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Waits up to `timeout_ms` for `fd` to become readable; false on a timeout or an error.
bool wait_readable(int fd, int timeout_ms) {
    pollfd watch{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&watch, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t get_u32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

// A frame: the marker and the text's length, both 32-bit little-endian, then the text.
std::string frame(std::uint32_t marker, std::string_view text) {
    std::string bytes;
    put_u32(bytes, marker);
    put_u32(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
    return bytes;
}

enum class Delivery { answered, unanswered, refused };

// Connects to the running instance and hands `message` over.
Delivery deliver(const sockaddr_un& address, const std::string& message) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.open()) return Delivery::refused;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Delivery::refused;
    // Another user's socket in our place is never spoken to.
    if (!same_user(fd.get())) return Delivery::refused;
    if (!write_all(fd.get(), message)) return Delivery::refused;
    ::shutdown(fd.get(), SHUT_WR);
    if (!wait_readable(fd.get(), kAnswerWaitMs)) return Delivery::unanswered;
    char answer = 0;
    return ::recv(fd.get(), &answer, 1, 0) == 1 ? Delivery::answered : Delivery::refused;
}

// Reads one peer's frame to its end, or nothing when it is too big or too slow.
std::optional<std::string> read_frame(int fd) {
    std::string bytes;
    char buffer[8192];
    for (;;) {
        if (!wait_readable(fd, kReadWaitMs)) return std::nullopt;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kHeaderBytes + kMaxTextBytes) return std::nullopt;
    }
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    return bytes;
}

}  // namespace

struct SingleInstanceGuard::State {
    UniqueFd lock;
    UniqueFd listener;
    fs::path socket_path;
    UniqueFd stop_read;
    UniqueFd stop_write;
    std::thread receiver_thread;

    ~State() {
        if (receiver_thread.joinable()) {
            const char stop = 0;
            [[maybe_unused]] const auto wrote = ::write(stop_write.get(), &stop, 1);
            receiver_thread.join();
        }
        // The socket goes before the lock, so the next first instance never meets ours.
        if (listener.open()) ::unlink(socket_path.c_str());
    }

    void serve(const HandOverReceiver& receiver, const MainThreadPoster& post);
    void answer_one(UniqueFd connection, const HandOverReceiver& receiver, const MainThreadPoster& post);
};

void SingleInstanceGuard::State::serve(const HandOverReceiver& receiver, const MainThreadPoster& post) {
    for (;;) {
        pollfd watch[2] = {{listener.get(), POLLIN, 0}, {stop_read.get(), POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watch[1].revents != 0) return;
        if (watch[0].revents == 0) continue;
        UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.open() || !same_user(connection.get())) continue;
        answer_one(std::move(connection), receiver, post);
    }
}

void SingleInstanceGuard::State::answer_one(UniqueFd connection, const HandOverReceiver& receiver,
                                            const MainThreadPoster& post) {
    const auto bytes = read_frame(connection.get());
    if (!bytes) return;
    const std::string_view view(*bytes);
    const std::uint32_t length = get_u32(view.substr(4));
    if (get_u32(view) != kHandOverMarker) {
        // Not a hand-over: answered and ignored.
        write_all(connection.get(), std::string_view(&kAnswer, 1));
        return;
    }
    HandOver launch = decode_hand_over(view.substr(kHeaderBytes, length));
    // The later launch is answered once the main thread has taken its hand-over.
    auto shared = std::make_shared<UniqueFd>(std::move(connection));
    post([receiver, shared, launch = std::move(launch)]() mutable {
        receiver(std::move(launch));
        write_all(shared->get(), std::string_view(&kAnswer, 1));
    });
}

SingleInstanceGuard::Acquired SingleInstanceGuard::acquire(std::string_view identifier, const HandOver& launch) {
    const auto directory = guard_directory(identifier);
    if (!directory) return {};
    const fs::path lock_path = *directory / (std::string(identifier) + ".lock");
    const fs::path socket_path = *directory / (std::string(identifier) + ".sock");
    const auto address = socket_address(socket_path);
    const std::string message = frame(kHandOverMarker, encode_hand_over(launch));

    const auto give_up = Clock::now() + kListenWait;
    for (;;) {
        UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock.open()) return {};
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            // The lock dies with its holder, so a socket found now is a dead instance's.
            auto state = std::make_unique<State>();
            state->lock = std::move(lock);
            state->socket_path = socket_path;
            ::unlink(socket_path.c_str());
            UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (address && listener.open() &&
                ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
                if (::listen(listener.get(), 16) == 0) state->listener = std::move(listener);
                else ::unlink(socket_path.c_str());
            }
            return {Outcome::first, std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(std::move(state)))};
        }
        if (errno != EWOULDBLOCK || !address) return {};
        switch (deliver(*address, message)) {
        case Delivery::answered:
        case Delivery::unanswered: return {Outcome::handed_over, nullptr};
        case Delivery::refused: break;
        }
        // The holder is not listening yet, or has just ended: try again for a while.
        if (Clock::now() >= give_up) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

SingleInstanceGuard::SingleInstanceGuard(std::unique_ptr<State> state) : state_(std::move(state)) {}
SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard& SingleInstanceGuard::operator=(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard::~SingleInstanceGuard() = default;

void SingleInstanceGuard::receive(HandOverReceiver receiver, MainThreadPoster post) {
    State& state = *state_;
    if (!state.listener.open() || state.receiver_thread.joinable()) return;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    state.stop_read.reset(pipe_fds[0]);
    state.stop_write.reset(pipe_fds[1]);
    state.receiver_thread = std::thread([&state, receiver = std::move(receiver), post = std::move(post)] {
        state.serve(receiver, post);
    });
}

HandOver this_launch(std::vector<std::string> arguments) {
    HandOver launch{{}, std::move(arguments)};
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (!error && utf8::is_valid(current.native())) launch.working_directory = current.native();
    return launch;
}

}  // namespace hub::platform
