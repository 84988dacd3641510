#include "engine/install/command_runner.hpp"

#include "text/utf8.hpp"
#include "platform/child_process.hpp"

namespace hub {

namespace {

using platform::OutputStream;
using platform::ReadOn;

// Collects standard output and throws standard error away; stops when standard output ends.
class CaptureSink final : public platform::OutputSink {
public:
    ReadOn on_bytes(OutputStream stream, std::string_view bytes) override {
        if (stream == OutputStream::standard_output) output.append(bytes);
        return ReadOn::go_on;
    }

    ReadOn on_end(OutputStream stream, const std::optional<std::string>& error) override {
        if (stream != OutputStream::standard_output) return ReadOn::go_on;
        read_error = error;
        return ReadOn::stop;
    }

    std::string output;
    std::optional<std::string> read_error;
};

}  // namespace

Result<std::string> run_capture(std::string_view command_line) {
    return run_capture_within(command_line, kCaptureTimeLimit);
}

Result<std::string> run_capture_within(std::string_view command_line, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto started = platform::ChildProcess::start(command_line, platform::ChildOptions{});
    if (!started) return fail("spawn: " + started.error());
    platform::ChildProcess& child = *started;
    if (!child.has_standard_output()) return fail("无 stdout");

    CaptureSink sink;
    if (child.pump(sink, deadline) == platform::PumpEnd::deadline_passed) {
        return fail("read: timed out after " + std::to_string(limit.count()) + " s");
    }
    // On a failure the child is given up, not waited for: it runs on by itself.
    if (sink.read_error) return fail("read: " + *sink.read_error);
    if (!utf8::is_valid(sink.output)) return fail("read: stream did not contain valid UTF-8");

    // The exit code plays no part, and a child that outlives the limit after closing its
    // output does not hold back an output that is already complete.
    (void)child.wait(deadline);
    return std::move(sink.output);
}

}  // namespace hub
