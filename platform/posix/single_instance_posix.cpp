/*
 * Keeps one running instance per identifier: acquire locks a file with flock in the first guard
 * place where opening and trying the lock do not fail, and the process that wins binds a Unix
 * stream socket in that place. A launch that finds the lock held sends its encoded launch as a
 * hand-over frame to that socket instead. While delivery finds nobody, it pauses, reopens the lock
 * file and tries the lock again until kInstanceSearchWait passes, so it can become the first
 * instance once a holder that is ending has gone. The guard's State owns the place, lock, listener
 * and server, and receive starts a HandOverServer on the listener.
 */
#include "platform/single_instance.hpp"

#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "guard_place_posix.hpp"
#include "hand_over_socket_posix.hpp"
#include "platform/os_error.hpp"
#include "text/utf8.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How many pending connections the kernel queues on the listener before the server accepts them.
constexpr int kListenBacklog = 16;

// For example, identifier "hub" gives the socket name "hub.sock" inside the guard place.
std::string socket_name(std::string_view identifier) { return std::string(identifier) + ".sock"; }

}  // namespace

// After the destructor body, members go in reverse order: listener, then lock, then place, whose
// descriptor unlinkat still needs in the body.
struct SingleInstanceGuard::State {
    GuardPlace place;
    std::string socket_name;
    UniqueFd lock;
    UniqueFd listener;
    std::unique_ptr<HandOverServer> server;

    // The server and the socket go before the lock, so the next first instance never meets
    // ours.
    ~State() {
        server.reset();
        // Only an instance that bound and listened keeps the name; a failed listen already
        // unlinked it, so nothing is left to remove.
        if (listener.open()) ::unlinkat(place.descriptor.get(), socket_name.c_str(), 0);
    }
};

namespace {

using Outcome = SingleInstanceGuard::Outcome;

// locked means this descriptor now holds the lock; held means another descriptor has it.
enum class LockTry { locked, held };

// One try at the lock, without waiting.
Result<LockTry> try_lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockTry::locked;
        if (errno == EINTR) continue;
        // With LOCK_NB, a lock held elsewhere gives EWOULDBLOCK instead of waiting.
        if (errno == EWOULDBLOCK) return LockTry::held;
        return fail("cannot lock: " + describe_last_os_error());
    }
}

// The guard's place, its lock file and how the last try at the lock went.
struct GuardLock {
    GuardPlace place;
    UniqueFd file;
    LockTry tried = LockTry::held;

    // Opens the lock file again and tries once more (its holder may have ended).
    Status try_again(std::string_view identifier) {
        auto reopened = open_guard_lock(place, identifier);
        if (!reopened) return reopened.failure();
        // Moving into file closes the previous descriptor through UniqueFd's reset.
        file = std::move(*reopened);
        const auto outcome = try_lock(file.get());
        if (!outcome) return outcome.failure();
        tried = *outcome;
        return {};
    }
};

// A lock held elsewhere still succeeds, with tried set to held; only an error opening the place,
// opening the file or trying the lock fails.
Result<GuardLock> lock_guard_place(const GuardPlaceCandidate& candidate, std::string_view identifier) {
    auto place = open_guard_place(candidate);
    if (!place) return place.failure();
    auto file = open_guard_lock(*place, identifier);
    if (!file) return file.failure();
    const auto tried = try_lock(file->get());
    if (!tried) return tried.failure();
    return GuardLock{std::move(*place), std::move(*file), *tried};
}

SingleInstanceGuard::Acquired unguarded(const fs::path& directory, const std::string& problem) {
    return {Outcome::unguarded, nullptr, directory.native() + ": " + problem};
}

}  // namespace

SingleInstanceGuard::Acquired SingleInstanceGuard::acquire(std::string_view identifier, const HandOver& launch) {
    // The first place that can hold a lock is the guard's, for every launch alike.
    std::string why;
    std::optional<GuardLock> guard_lock;
    for (const auto& candidate : guard_place_candidates(identifier)) {
        auto locked = lock_guard_place(candidate, identifier);
        if (locked) {
            guard_lock.emplace(std::move(*locked));
            break;
        }
        // Each failed candidate adds "directory: error", joined by "; ", so an unguarded result
        // names every place tried.
        why += (why.empty() ? "" : "; ") + candidate.directory.native() + ": " + locked.error();
    }
    if (!guard_lock) return {Outcome::unguarded, nullptr, why};

    const std::string name = socket_name(identifier);
    const auto address = guard_socket_address(guard_lock->place, name);
    const std::string text = encode_hand_over(launch);
    // One deadline covers the whole search, taken on the steady clock so wall-clock changes do not
    // stretch or cut it.
    const auto give_up = Clock::now() + kInstanceSearchWait;
    for (;;) {
        if (guard_lock->tried == LockTry::locked) {
            // The lock dies with its holder, so whatever stands at the socket's name now is
            // left from before.
            auto state = std::make_unique<State>();
            state->place = std::move(guard_lock->place);
            state->socket_name = name;
            state->lock = std::move(guard_lock->file);
            // Non-blocking and close-on-exec, so child processes do not inherit the listener.
            UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            // Any failure here still makes this the first instance, only without a listener, so
            // receive later does nothing.
            if (address && listener.open() && free_socket_name(state->place, name) &&
                ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
                if (::listen(listener.get(), kListenBacklog) == 0) {
                    state->listener = std::move(listener);
                } else {
                    ::unlinkat(state->place.descriptor.get(), name.c_str(), 0);
                }
            }
            std::unique_ptr<SingleInstanceGuard> guard(new SingleInstanceGuard(std::move(state)));
            return {Outcome::first, std::move(guard), {}};
        }

        // Another instance holds the guard: from here this launch opens no window.
        if (text.size() > kMaxHandOverBytes || !address) return {Outcome::turned_away, nullptr, {}};
        // Only not_reached and dropped keep the loop going; every other delivery ends acquire.
        switch (deliver_hand_over(*address, hand_over_frame(kHandOverMarker, text), kHandOverAnswerWait)) {
        case Delivery::taken: return {Outcome::handed_over, nullptr, {}};
        case Delivery::unanswered:
        case Delivery::stalled: return {Outcome::unanswered, nullptr, {}};
        case Delivery::refused: return {Outcome::turned_away, nullptr, {}};
        case Delivery::not_reached:
        case Delivery::dropped: break;
        }
        // The holder does not listen yet, is busy, or is ending: try again for a while.
        if (Clock::now() >= give_up) return {Outcome::turned_away, nullptr, {}};
        std::this_thread::sleep_for(kInstanceSearchPause);
        // The reopened lock may now be won if the holder has ended, making the next pass the first
        // instance; an error leaves this launch unguarded.
        if (auto tried = guard_lock->try_again(identifier); !tried) {
            return unguarded(guard_lock->place.directory, tried.error());
        }
    }
}

SingleInstanceGuard::SingleInstanceGuard(std::unique_ptr<State> state) : state_(std::move(state)) {}
SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard& SingleInstanceGuard::operator=(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard::~SingleInstanceGuard() = default;

void SingleInstanceGuard::receive(HandOverReceiver receiver, MainThreadPoster post) {
    State& state = *state_;
    // Without a listener nothing can arrive, and a second call keeps the first server and drops
    // the new receiver and poster.
    if (!state.listener.open() || state.server) return;
    state.server = std::make_unique<HandOverServer>(state.listener.get(), std::move(receiver), std::move(post));
}

HandOver this_launch(std::vector<std::string> arguments) {
    HandOver launch{{}, std::move(arguments)};
    std::error_code error;
    const fs::path current = fs::current_path(error);
    // The working directory stays empty when it cannot be read or is not valid UTF-8.
    if (!error && utf8::is_valid(current.native())) launch.working_directory = current.native();
    return launch;
}

}  // namespace hub::platform
