#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <map>
#include <thread>
#include <utility>

#include "deadline.hpp"
#include "platform/os_error.hpp"
#include "unique_fd.hpp"

extern char** environ;

namespace hub::platform {

namespace {

constexpr const char* kInterpreter = "/bin/sh";

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

// Both ends close on exec: a child started by another thread meanwhile must not keep them.
Status make_pipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return last_os_failure();
    pipe.read_end.reset(fds[0]);
    pipe.write_end.reset(fds[1]);
    return {};
}

class SpawnActions {
public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

// SIGPIPE back at its default in the child. This process's libraries ignore it, and an
// ignored signal stays ignored across exec: a child writing into a pipe whose reader has
// finished would get failed writes instead of being ended, and a writer that does not check
// them would run on for ever.
class SpawnAttributes {
public:
    SpawnAttributes() {
        initialised_ = posix_spawnattr_init(&attributes_) == 0;
        sigset_t to_default;
        sigemptyset(&to_default);
        sigaddset(&to_default, SIGPIPE);
        ok_ = initialised_ && posix_spawnattr_setsigdefault(&attributes_, &to_default) == 0 &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnAttributes() {
        if (initialised_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool ok() const { return ok_; }
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
    bool initialised_ = false;
    bool ok_ = false;
};

// The inherited environment with the extra entries laid over it, as "NAME=value" texts.
std::vector<std::string> child_environment(const std::vector<EnvironmentEntry>& extra) {
    std::map<std::string, std::string, std::less<>> overlay;
    for (const auto& entry : extra) overlay[entry.name] = entry.value;
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view inherited = *e;
        const std::string_view name = inherited.substr(0, inherited.find('='));
        if (!overlay.contains(name)) entries.emplace_back(inherited);
    }
    for (const auto& [name, value] : overlay) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int poll_timeout_ms(const std::optional<Deadline>& deadline) {
    return deadline ? static_cast<int>(milliseconds_until(*deadline, INT_MAX)) : -1;
}

std::int32_t exit_code_of(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return -info.si_status;  // killed or dumped by signal si_status
}

// A descriptor that becomes readable when the child ends, so the wait can sit in poll()
// beside the pipes. Called through syscall(): this glibc's header declares it without C
// linkage.
int open_exit_notice(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The reaper of given-up children: a child whose owner let go of it before waiting gets a
// detached thread that waits for it, so it does not stay a zombie. That thread belongs to
// the child alone: it ends when the child ends, or with the process, which never waits
// for it.
void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child stays a zombie until this process ends.
    }
}

}  // namespace

struct ChildProcess::State {
    pid_t pid = -1;
    std::array<UniqueFd, 2> outputs;  // indexed by OutputStream
    UniqueFd exit_notice;              // readable once the child has ended
    bool waited = false;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (pid > 0 && !waited) reap_in_background(pid);
    }

    // The open pipes, then the exit notice when asked for, ready for one poll().
    struct Watch {
        std::array<pollfd, 3> fds{};
        std::array<OutputStream, 2> streams{};
        nfds_t pipes = 0;
        nfds_t count = 0;
    };

    Watch watch(bool with_exit_notice) const {
        Watch w;
        for (const auto stream : {OutputStream::standard_output, OutputStream::standard_error}) {
            const UniqueFd& fd = outputs[static_cast<int>(stream)];
            if (!fd.open()) continue;
            w.fds[w.count] = pollfd{fd.get(), POLLIN, 0};
            w.streams[w.count++] = stream;
        }
        w.pipes = w.count;
        if (with_exit_notice && exit_notice.open()) w.fds[w.count++] = pollfd{exit_notice.get(), POLLIN, 0};
        return w;
    }

    // Reads once from a pipe that poll reported, closing it at its end. Without a sink the
    // bytes are dropped.
    ReadOn read_once(OutputStream stream, std::array<char, kOutputReadBytes>& buffer, OutputSink* sink) {
        UniqueFd& fd = outputs[static_cast<int>(stream)];
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n > 0) {
            return sink ? sink->on_bytes(stream, std::string_view(buffer.data(), static_cast<std::size_t>(n)))
                        : ReadOn::go_on;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadOn::go_on;
        std::optional<std::string> error;
        if (n < 0) error = describe_last_os_error();
        fd.reset();
        return sink ? sink->on_end(stream, error) : ReadOn::go_on;
    }
};

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

ChildProcess::~ChildProcess() = default;

Result<ChildProcess> ChildProcess::start(std::string_view command_line, const ChildOptions& options) {
    if (!valid_environment(options.extra_environment)) return os_failure(EINVAL);
    Pipe out;
    Pipe err;
    HUB_TRY(make_pipe(out));
    HUB_TRY(make_pipe(err));
    SpawnActions actions;
    SpawnAttributes attributes;
    if (!actions.ok() || !attributes.ok()) return os_failure(ENOMEM);
    int rc = 0;
    if (options.input == ChildInput::null_device) {
        rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    }
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), out.write_end.get(), 1);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), err.write_end.get(), 2);
    // Whatever else is open here, without close-on-exec, stays out of the child as well.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    if (rc != 0) return os_failure(rc);

    std::vector<std::string> arguments{kInterpreter, "-c", std::string(command_line)};
    std::vector<std::string> environment = child_environment(options.extra_environment);
    auto argv = pointers_to(arguments);
    auto envp = pointers_to(environment);
    pid_t pid = -1;
    rc = posix_spawn(&pid, kInterpreter, actions.get(), attributes.get(), argv.data(), envp.data());
    if (rc != 0) return os_failure(rc);

    auto state = std::make_unique<State>();
    state->pid = pid;
    state->outputs[static_cast<int>(OutputStream::standard_output)] = std::move(out.read_end);
    state->outputs[static_cast<int>(OutputStream::standard_error)] = std::move(err.read_end);
    // Without a pid descriptor (kernels before 5.3) waiting falls back to a plain waitpid.
    state->exit_notice.reset(open_exit_notice(pid));
    return ChildProcess(std::move(state));
}

std::string quoted_for_interpreter(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

bool ChildProcess::has_standard_output() const {
    return state_ && state_->outputs[static_cast<int>(OutputStream::standard_output)].open();
}

PumpEnd ChildProcess::pump(OutputSink& sink, std::optional<Deadline> deadline) {
    std::array<char, kOutputReadBytes> buffer;
    for (;;) {
        auto w = state_->watch(false);
        if (w.count == 0) return PumpEnd::streams_ended;
        const int ready = ::poll(w.fds.data(), w.count, poll_timeout_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            // poll itself failed: count it as a read error on every open stream.
            const std::string error = describe_last_os_error();
            for (nfds_t i = 0; i < w.pipes; ++i) {
                state_->outputs[static_cast<int>(w.streams[i])].reset();
                if (sink.on_end(w.streams[i], error) == ReadOn::stop) return PumpEnd::stopped;
            }
            continue;
        }
        if (ready == 0 && deadline_reached(deadline)) return PumpEnd::deadline_passed;
        for (nfds_t i = 0; i < w.pipes; ++i) {
            if (w.fds[i].revents != 0 && state_->read_once(w.streams[i], buffer, &sink) == ReadOn::stop) {
                return PumpEnd::stopped;
            }
        }
    }
}

Result<std::int32_t> ChildProcess::wait(std::optional<Deadline> deadline) {
    if (!state_ || state_->waited) return os_failure(ECHILD);
    std::array<char, kOutputReadBytes> buffer;
    for (;;) {
        auto w = state_->watch(true);
        // Nothing left to watch but the child itself, and no descriptor for it: block.
        if (w.count == 0) break;
        const int ready = ::poll(w.fds.data(), w.count, poll_timeout_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return last_os_failure();
        if (ready == 0 && deadline_reached(deadline)) return os_failure(timed_out());
        for (nfds_t i = 0; i < w.pipes; ++i) {
            if (w.fds[i].revents != 0) state_->read_once(w.streams[i], buffer, nullptr);
        }
        if (w.count > w.pipes && w.fds[w.pipes].revents != 0) break;
    }

    siginfo_t info{};
    int rc = 0;
    while ((rc = ::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED)) < 0 && errno == EINTR) {
    }
    if (rc < 0) return last_os_failure();
    state_->waited = true;
    return exit_code_of(info);
}

}  // namespace hub::platform
