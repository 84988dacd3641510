#pragma once
// A child process started through the system's command interpreter, with its standard
// output and standard error piped and read at the same time, so that neither pipe can
// fill up and stall the child.
//
// The command line reaches the interpreter untouched: `cmd /s /c "<line>"` on Windows (see
// windows_command_line.hpp), `/bin/sh -c <line>` elsewhere, where the child starts with
// SIGPIPE at its default whatever this process does with it. Nothing here ever ends a child: a child that
// is given up runs on by itself.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.hpp"

namespace hub::platform {

enum class ChildInput { null_device, inherited };

enum class OutputStream { standard_output, standard_error };

struct EnvironmentEntry {
    std::string name;
    std::string value;
};

struct ChildOptions {
    // Laid over the inherited environment: an entry replaces an inherited variable of the
    // same name (case-sensitive on POSIX, case-insensitive on Windows). A NUL in a name or
    // a value, an empty name or a name holding "=" makes the start fail.
    std::vector<EnvironmentEntry> extra_environment;
    ChildInput input = ChildInput::inherited;
};

// Whether every entry can be laid over the environment: each with a name that is not empty
// and holds neither "=" nor NUL, and a value without NUL.
bool valid_environment(const std::vector<EnvironmentEntry>& entries);

// What the reader wants after each piece of output.
enum class ReadOn { go_on, stop };

// Receives a child's output. Calls come from the thread that pumps, one at a time.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Up to kOutputReadBytes just read from `stream`.
    virtual ReadOn on_bytes(OutputStream stream, std::string_view bytes) = 0;
    // The stream has ended: at its end of file (`read_error` empty) or on a read error,
    // given as the system's description.
    virtual ReadOn on_end(OutputStream stream, const std::optional<std::string>& read_error) = 0;
};

// One read buffer of this size per stream.
inline constexpr std::size_t kOutputReadBytes = 8192;

using Deadline = std::chrono::steady_clock::time_point;

enum class PumpEnd {
    streams_ended,    // both streams reached their end
    stopped,          // the sink answered ReadOn::stop
    deadline_passed,  // the deadline came first; the pipes that were open still are
};

class ChildProcess {
public:
    // Starts `command_line` through the interpreter. Every other handle of this process
    // stays out of the child. Fails with the system's error when the child cannot start.
    static Result<ChildProcess> start(std::string_view command_line, const ChildOptions& options);

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Closes the pipes. A child not yet waited for is left running and reaped in the
    // background when it ends.
    ~ChildProcess();

    bool has_standard_output() const;

    // Reads both pipes at once and hands every piece to `sink`, until both streams have
    // ended, the sink says stop, or the deadline passes. Blocks the calling thread without
    // spinning.
    PumpEnd pump(OutputSink& sink, std::optional<Deadline> deadline = std::nullopt);

    // Waits for the child to end, reading and discarding whatever its still open pipes
    // carry meanwhile, and gives its exit status read as a signed 32-bit integer: a POSIX
    // child ended by signal N gives -N, which no normal exit (0 to 255) can give. Fails with
    // timed_out() when the deadline passes first (the child may be waited for again), with
    // the system's error otherwise; waiting twice is a failure.
    Result<std::int32_t> wait(std::optional<Deadline> deadline = std::nullopt);

private:
    struct State;
    explicit ChildProcess(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// `word` as one word of a command line for the interpreter, whatever blanks or characters
// special to it the word holds: in double quotes for `cmd` (a Windows path holds none), in
// single quotes for /bin/sh.
std::string quoted_for_interpreter(std::string_view word);

}  // namespace hub::platform
