/*
 * Starts a program in the background with standard input and error on /dev/null and standard
 * output on a pipe, then lets a test read that output line by line and collect the exit status.
 * read_line keeps unread bytes in pending_ and hands out whole lines, waiting at most kPatience
 * for each read through wait_readable. exit_code drains the remaining output before reaping the
 * child. The destructor sends SIGTERM and reaps a child that exit_code has not already reaped. If
 * the spawn fails, pid_ becomes -1, so exit_code gives nullopt.
 */
#include "test_support/background_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace hub::test_support {

namespace {

constexpr auto kPatience = std::chrono::minutes(1);

}  // namespace

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv) {
    int pipe_ends[2];
    // Close-on-exec, so the child keeps the write end only as its descriptor 1 (dup2 clears the
    // flag there) and programs spawned meanwhile do not inherit it.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    // posix_spawnp takes non-const char pointers, so the arguments are copied into writable
    // strings, and the pointer list ends with nullptr.
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    for (auto& arg : args) arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp searches PATH when argv[0] has no slash; the child gets this process's
    // environment.
    const int rc = posix_spawnp(&pid_, arg_pointers[0], &actions, nullptr, arg_pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    // The write end was closed just above, so read reports end of file once the child closes its
    // output.
    if (rc != 0) {
        pid_ = -1;
        ::close(pipe_ends[0]);
        return;
    }
    output_ = pipe_ends[0];
}

// Only an unreaped child is signalled; the wait is retried on EINTR.
BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (output_ >= 0) ::close(output_);
}

std::optional<std::string> BackgroundProgram::read_line() {
    for (;;) {
        // A buffered whole line comes first, without its newline; the rest stays pending, so
        // "a\nb" gives "a" and keeps "b".
        const auto line_end = pending_.find('\n');
        if (line_end != std::string::npos) {
            std::string line = pending_.substr(0, line_end);
            pending_.erase(0, line_end + 1);
            return line;
        }
        // nullopt after a minute without output or at end of file; a last line with no newline is
        // never returned.
        if (!wait_readable()) return std::nullopt;
        char buffer[4096];
        const ssize_t n = output_ >= 0 ? ::read(output_, buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool BackgroundProgram::wait_readable() {
    // With no pipe it reports readable, so read_line reads nothing and returns nullopt.
    if (output_ < 0) return true;
    pollfd watch{output_, POLLIN, 0};
    const int timeout = static_cast<int>(std::chrono::milliseconds(kPatience).count());
    for (;;) {
        const int ready = ::poll(&watch, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        // A timeout (0) or an error gives false.
        return ready > 0;
    }
}

std::optional<int> BackgroundProgram::exit_code() {
    if (pid_ <= 0) return std::nullopt;
    // Drained first, so the child cannot block on a full pipe while it is waited for.
    while (read_line()) {
    }
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    for (;;) {
        // WNOHANG polled every 20 ms, so a child that never exits costs a minute rather than a
        // hang.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= give_up) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Marks the child reaped, so the destructor does not signal the pid.
    pid_ = -1;
    // A child ended by a signal gives nullopt.
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace hub::test_support
