// Child processes through /bin/sh: both streams, exit statuses, the environment, standard
// input and descriptors, signals. The Windows counterpart: child_process_win_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/os_error.hpp"
#include "test_support/child_run.hpp"

namespace hub::platform {
namespace {

using test_support::run_to_end;

TEST(ChildProcess, RunsTheLineThroughTheShellWithBothStreamsApart) {
    const auto run = run_to_end("echo out; echo err >&2; printf '%s' \"$0\"");
    EXPECT_EQ(run.out, "out\n/bin/sh");
    EXPECT_EQ(run.err, "err\n");
    EXPECT_EQ(run.code, 0);
}

// A normal exit gives its code; an end by signal N gives -N, out of reach of any exit code.
TEST(ChildProcess, ExitStatusRule) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"exit 0", 0}, {"exit 1", 1}, {"exit 255", 255}, {"kill -9 $$", -9}, {"kill -TERM $$", -15},
    };
    for (const auto& [line, code] : cases) EXPECT_EQ(run_to_end(line).code, code) << line;
}

TEST(ChildProcess, ExtraEnvironmentReplacesSameNameOnlyAndKeepsTheRest) {
    ASSERT_NE(std::getenv("HOME"), nullptr);
    ChildOptions options;
    options.extra_environment = {{"HUB_CHILD_TEST", "x y"}, {"HOME", "/elsewhere"}, {"home", "lower"},
                                 {"HUB_CHILD_EMPTY", ""}};
    const auto run = run_to_end(R"(printf '%s|%s|%s|%s|%s' "$HUB_CHILD_TEST" "$HOME" "$home" "${HUB_CHILD_EMPTY-unset}" "$PATH")",
                                options);
    EXPECT_EQ(run.out, std::string("x y|/elsewhere|lower||") + std::getenv("PATH"));
}

TEST(ChildProcess, EnvironmentThatCannotBeSetFailsTheStart) {
    const EnvironmentEntry bad[] = {
        {std::string("A\0B", 3), "x"}, {"A", std::string("x\0y", 3)}, {"", "x"}, {"A=B", "x"},
    };
    for (const auto& entry : bad) {
        ChildOptions options;
        options.extra_environment = {entry};
        const auto started = ChildProcess::start("echo never", options);
        ASSERT_FALSE(started) << entry.name;
        EXPECT_EQ(started.error(), describe_os_error(EINVAL));
        EXPECT_EQ(started.error_code(), std::error_code(EINVAL, std::system_category()));
    }
}

TEST(ChildProcess, StandardInputIsTheNullDeviceOrOurs) {
    std::array<char, 4096> ours{};
    ASSERT_GT(readlink("/proc/self/fd/0", ours.data(), ours.size() - 1), 0);
    ChildOptions null_input;
    null_input.input = ChildInput::null_device;
    EXPECT_EQ(run_to_end("readlink /proc/self/fd/0", null_input).out, "/dev/null\n");
    EXPECT_EQ(run_to_end("readlink /proc/self/fd/0").out, std::string(ours.data()) + "\n");
}

// Another run's pipe ends, and any descriptor opened without close-on-exec, stay out of a
// child: otherwise a pipe would not end while an unrelated child lives.
TEST(ChildProcess, ChildHoldsOnlyItsThreeStandardDescriptors) {
    int leaky[2];
    ASSERT_EQ(pipe(leaky), 0);
    auto other = ChildProcess::start("true", {});
    ASSERT_TRUE(other);
    const auto run = run_to_end("ls /proc/self/fd");
    close(leaky[0]);
    close(leaky[1]);
    // 3 is the directory ls itself opens to list.
    EXPECT_EQ(run.out, "0\n1\n2\n3\n");
}

// The host's libraries ignore SIGPIPE, which a child must not inherit: its pipelines must
// end the usual way, a writer into a `head` that has finished being ended by SIGPIPE,
// silently, instead of failing its writes (an endless writer would never stop). Signals
// ignored by whoever started this process stay ignored.
TEST(ChildProcess, ChildGetsTheDefaultSigpipe) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
    const auto status = run_to_end("sed -n 's/^SigIgn:\t//p' /proc/self/status");
    const auto pipeline = run_to_end("while echo y; do :; done | head -n 1");
    sigaction(SIGPIPE, &previous, nullptr);

    ASSERT_THAT(status.out, ::testing::MatchesRegex("[0-9a-f]+\n")) << status.out;
    EXPECT_EQ(std::stoull(status.out, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << status.out;
    EXPECT_EQ(pipeline.out, "y\n");
    EXPECT_EQ(pipeline.err, "");
}

TEST(ChildProcess, SinkCanStopAndWaitStillDrainsWhatIsLeft) {
    class StopAtOutputEnd final : public OutputSink {
    public:
        ReadOn on_bytes(OutputStream, std::string_view) override { return ReadOn::go_on; }
        ReadOn on_end(OutputStream stream, const std::optional<std::string>&) override {
            return stream == OutputStream::standard_output ? ReadOn::stop : ReadOn::go_on;
        }
    } sink;
    // Standard error goes on after standard output closed: far more than a pipe holds.
    auto started = ChildProcess::start("exec >&-; head -c 4194304 /dev/zero >&2; exit 4", {});
    ASSERT_TRUE(started);
    EXPECT_EQ(started->pump(sink), PumpEnd::stopped);
    const auto exit_code = started->wait();
    ASSERT_TRUE(exit_code) << exit_code.error();
    EXPECT_EQ(*exit_code, 4);
    EXPECT_FALSE(started->wait());
}

// A wait that reaches its deadline first says so by its code, and the child can still be
// waited for.
TEST(ChildProcess, AWaitPastItsDeadlineTimesOutAndCanBeDoneAgain) {
    auto started = ChildProcess::start("sleep 0.3; exit 3", {});
    ASSERT_TRUE(started);
    const auto early = started->wait(std::chrono::steady_clock::now());
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error_code(), timed_out());
    const auto exit_code = started->wait();
    ASSERT_TRUE(exit_code) << exit_code.error();
    EXPECT_EQ(*exit_code, 3);
}

}  // namespace
}  // namespace hub::platform
