// The single-instance guard between real processes: hand-over, stale sockets, races, what
// stands in the guard's place, and later launches that end whatever the instance or another
// program does. The Windows counterpart: single_instance_win_test.cpp.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hand_over_message.hpp"
#include "test_support/background_program.hpp"
#include "test_support/program_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::BackgroundProgram;
using test_support::run_program;
using test_support::ScratchDirectory;

constexpr const char* kProbe = HUB_SINGLE_INSTANCE_PROBE;
const std::string kIdentifier = "com.example.probe";

// Variables of this process set for one test and put back after it.
class Environment {
public:
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::string& value) {
        save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        save(name);
        ::unsetenv(name.c_str());
    }

private:
    void save(const std::string& name) {
        if (saved_.contains(name)) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A raw connection to the instance's socket, as another program of the user could make.
class Connection {
public:
    explicit Connection(const fs::path& socket_path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return connected_; }
    // False once the instance has closed its end.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            pollfd watch{fd_, POLLOUT, 0};
            if (::poll(&watch, 1, 60'000) <= 0) return false;
            const ssize_t wrote = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (wrote < 0 && errno == EAGAIN) continue;
            if (wrote <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return true;
    }
    // The instance's one-byte answer; nullopt when it closes without one (or after a minute).
    std::optional<int> answer() {
        pollfd watch{fd_, POLLIN, 0};
        if (::poll(&watch, 1, 60'000) <= 0) return std::nullopt;
        char byte = 0;
        if (::recv(fd_, &byte, 1, 0) != 1) return std::nullopt;
        return byte;
    }

private:
    int fd_;
    bool connected_ = false;
};

std::string header(std::uint32_t marker, std::uint32_t length) {
    std::string bytes;
    for (std::uint32_t value : {marker, length}) {
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

// The user's runtime directory, /run/user/<uid>, is a fixed place: each test runs in a mount
// namespace of its own whose /run/user is an empty file system, so the test alone decides
// what stands there (and no instance of the machine's real session is met).
// Without the right to make one (not root), the tests are skipped, not failed.
enum class RunUser { ready, not_permitted, failed };
RunUser private_run_user(std::string& why) {
    if (::unshare(CLONE_NEWNS) != 0) {
        why = std::string("no mount namespace of its own (run as root): ") + std::strerror(errno);
        return errno == EPERM ? RunUser::not_permitted : RunUser::failed;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("cannot make the mount namespace private: ") + std::strerror(errno);
        return RunUser::failed;
    }
    const bool has_run_user = fs::is_directory("/run/user");
    if (::mount("tmpfs", has_run_user ? "/run/user" : "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0 ||
        (!has_run_user && ::mkdir("/run/user", 0755) != 0)) {
        why = std::string("cannot mount /run/user: ") + std::strerror(errno);
        return RunUser::failed;
    }
    return RunUser::ready;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        const RunUser run_user = private_run_user(why);
        if (run_user == RunUser::not_permitted) GTEST_SKIP() << why;
        ASSERT_EQ(run_user, RunUser::ready) << why;
        make_runtime_directory();
        // Whatever falls back to the user's state directory stays in the scratch directory.
        environment_.set("HOME", home_.string());
        // Neither moves the guard: every launch of the user meets in the same place.
        environment_.unset("XDG_RUNTIME_DIR");
        environment_.unset("XDG_STATE_HOME");
    }

    // A new, empty, private runtime directory of the user.
    void make_runtime_directory() {
        fs::remove_all(runtime_);
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
    }

    static std::vector<std::string> probe(const std::string& mode, std::vector<std::string> arguments = {}) {
        std::vector<std::string> argv{kProbe, kIdentifier, mode};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }
    // The line a serving instance prints for a later launch with these arguments.
    static std::string hand_over_line(const std::string& arguments) {
        return "handover\t" + fs::current_path().string() + "\t" + kProbe + (arguments.empty() ? "" : "\t" + arguments);
    }
    fs::path socket_path() const { return runtime_ / (kIdentifier + ".sock"); }
    // The guard's place when the runtime directory cannot hold it.
    fs::path state_place() const { return home_ / ".local" / "state" / kIdentifier; }

    ScratchDirectory scratch_;
    fs::path home_ = scratch_ / "home";
    const fs::path runtime_ = fs::path("/run/user") / std::to_string(::getuid());
    Environment environment_;
};

TEST_F(SingleInstance, LaterLaunchHandsItsDirectoryAndArgumentsOverAndExitsZero) {
    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");

    const auto later = run_program(probe("serve", {"a|b", "mirecastle://install?pkg=uv", ""}));
    EXPECT_EQ(later.exit_code, 0);
    EXPECT_EQ(later.output, "handed_over\n");
    // The "|" inside the first argument splits it on the receiving side.
    EXPECT_EQ(first.read_line(), hand_over_line("a\tb\tmirecastle://install?pkg=uv\t"));
}

TEST_F(SingleInstance, SocketLeftByAKilledInstanceDoesNotBlockANewStart) {
    {
        BackgroundProgram killed(probe("serve"));
        ASSERT_EQ(killed.read_line(), "first");
    }  // ended by a signal: nothing of it cleans up
    ASSERT_TRUE(fs::exists(socket_path()));

    BackgroundProgram next(probe("serve"));
    ASSERT_EQ(next.read_line(), "first");
    EXPECT_EQ(run_program(probe("once", {"again"})).output, "handed_over\n");
    EXPECT_EQ(next.read_line(), hand_over_line("again"));
}

TEST_F(SingleInstance, InstanceThatExitsReleasesTheName) {
    EXPECT_EQ(run_program(probe("once")).output, "first\n");
    EXPECT_EQ(run_program(probe("once")).output, "first\n");
}

TEST_F(SingleInstance, RacingLaunchesEndWithExactlyOneInstance) {
    constexpr int kLaunches = 6;
    std::vector<std::unique_ptr<BackgroundProgram>> launches;
    for (int i = 0; i < kLaunches; ++i) {
        launches.push_back(std::make_unique<BackgroundProgram>(probe("serve", {"launch " + std::to_string(i)})));
    }
    std::vector<std::string> outcomes;
    BackgroundProgram* instance = nullptr;
    for (auto& launch : launches) {
        outcomes.push_back(launch->read_line().value_or("no answer"));
        if (outcomes.back() == "first") instance = launch.get();
    }
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "first"), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "handed_over"), kLaunches - 1);
    ASSERT_NE(instance, nullptr);
    for (int i = 0; i < kLaunches - 1; ++i) EXPECT_TRUE(instance->read_line().value_or("").starts_with("handover\t"));
}

TEST_F(SingleInstance, WhateverStandsAtTheLockOrSocketNameStillOneInstanceRuns) {
    const std::string lock = kIdentifier + ".lock";
    const std::string socket = kIdentifier + ".sock";
    fs::create_directory(scratch_ / "elsewhere");
    struct Case {
        const char* name;
        std::string entry;
        bool directory;  // else a link to a place that does not exist
    };
    const Case cases[] = {
        {"a directory at the lock's name", lock, true},
        {"a link at the lock's name", lock, false},
        {"a directory at the socket's name", socket, true},
        {"a link at the socket's name", socket, false},
    };
    for (const auto& c : cases) {
        make_runtime_directory();
        const fs::path& runtime = runtime_;
        if (c.directory) {
            fs::create_directory(runtime / c.entry);
            std::ofstream(runtime / c.entry / "kept") << "mine";
        } else {
            fs::create_symlink(scratch_ / "nowhere", runtime / c.entry);
        }

        BackgroundProgram first(probe("serve"));
        ASSERT_EQ(first.read_line(), "first") << c.name;
        EXPECT_EQ(run_program(probe("once", {"later"})).output, "handed_over\n") << c.name;
        EXPECT_EQ(first.read_line(), hand_over_line("later")) << c.name;
        // Nothing that stood there is lost: the file in it is still somewhere in the place.
        if (c.directory) {
            int kept = 0;
            for (const auto& entry : fs::recursive_directory_iterator(runtime)) {
                if (entry.path().filename() == "kept" && test_support::read_bytes(entry.path()) == "mine") ++kept;
            }
            EXPECT_EQ(kept, 1) << c.name;
        }
    }
}

TEST_F(SingleInstance, AStateDirectoryTooLongForASocketAddressStillGuards) {
    fs::remove(runtime_);
    // The socket's path is longer than a socket address holds (108).
    home_ = scratch_ / std::string(100, 'h');
    environment_.set("HOME", home_.string());
    ASSERT_GT((state_place() / (kIdentifier + ".sock")).native().size(), 108u);

    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");
    EXPECT_EQ(run_program(probe("once", {"later"})).output, "handed_over\n");
    EXPECT_EQ(first.read_line(), hand_over_line("later"));
}

// When the runtime directory cannot hold the guard, every launch meets in the state
// directory of the user's home, also when the session names that runtime directory; what
// another user could make first in the temporary directory counts for nothing.
TEST_F(SingleInstance, WhenTheRuntimeDirectoryCannotServeTheGuardIsInTheUsersStateDirectory) {
    environment_.set("XDG_RUNTIME_DIR", runtime_.string());
    const fs::path temporary = scratch_ / "tmp";
    fs::create_directories(scratch_ / "theirs");
    fs::create_directory(temporary);
    fs::create_directory_symlink(scratch_ / "theirs", temporary / (kIdentifier + "-" + std::to_string(::getuid())));
    environment_.set("TMPDIR", temporary.string());
    fs::create_directories(scratch_ / "private");
    fs::permissions(scratch_ / "private", fs::perms::owner_all);

    const std::string lock = kIdentifier + ".lock";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no runtime directory", [&] { fs::remove(runtime_); }},
        {"a runtime directory others may enter",
         [&] { fs::permissions(runtime_, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add); }},
        {"a runtime directory of another user", [&] { ASSERT_EQ(::chown(runtime_.c_str(), 65534, 65534), 0); }},
        {"a link to a private directory as the runtime directory",
         [&] {
             fs::remove(runtime_);
             fs::create_directory_symlink(scratch_ / "private", runtime_);
         }},
        {"the lock's name and its three alternatives all taken",
         [&] {
             fs::create_directory(runtime_ / lock);
             ASSERT_EQ(::mkfifo((runtime_ / (lock + ".1")).c_str(), 0600), 0);
             fs::create_symlink(scratch_ / "nowhere", runtime_ / (lock + ".2"));
             fs::create_directory(runtime_ / (lock + ".3"));
         }},
    };
    for (const auto& c : cases) {
        make_runtime_directory();
        fs::remove_all(home_);
        c.make();

        BackgroundProgram first(probe("serve"));
        ASSERT_EQ(first.read_line(), "first") << c.name;
        EXPECT_EQ(run_program(probe("once", {"later"})).output, "handed_over\n") << c.name;
        EXPECT_EQ(first.read_line(), hand_over_line("later")) << c.name;
        struct stat info{};
        ASSERT_EQ(::lstat(state_place().c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.name;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
        EXPECT_TRUE(fs::is_regular_file(state_place() / lock)) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(scratch_ / "theirs"));
    EXPECT_TRUE(fs::is_empty(scratch_ / "private"));
}

// The launching environment does not move the guard: a launch with XDG_RUNTIME_DIR or
// XDG_STATE_HOME (even one that is a file) meets a launch without them, and the other way
// round, in /run/user/<uid> or, without it, in the state directory of the home.
TEST_F(SingleInstance, EveryLaunchOfTheUserMeetsTheSameGuardWhateverItsEnvironment) {
    const fs::path other_runtime = scratch_ / "runtime";
    fs::create_directories(other_runtime);
    fs::permissions(other_runtime, fs::perms::owner_all);
    const std::string state_file = scratch_.write("state-is-a-file", "").string();
    struct Case {
        const char* name;
        bool runtime;  // /run/user/<uid> is there
        std::map<std::string, std::string> first;
        std::map<std::string, std::string> later;
    };
    const Case cases[] = {
        {"a runtime directory variable, then none", true, {{"XDG_RUNTIME_DIR", other_runtime.string()}}, {}},
        {"no runtime directory variable, then one", true, {}, {{"XDG_RUNTIME_DIR", other_runtime.string()}}},
        {"without /run/user/<uid>: a runtime directory variable, then none", false,
         {{"XDG_RUNTIME_DIR", other_runtime.string()}}, {}},
        {"a state directory variable, then none", false, {{"XDG_STATE_HOME", (scratch_ / "state").string()}}, {}},
        {"a state directory variable that is a file, then none", false, {{"XDG_STATE_HOME", state_file}}, {}},
    };
    for (const auto& c : cases) {
        make_runtime_directory();
        if (!c.runtime) fs::remove(runtime_);
        Environment first_launch;
        for (const auto& [name, value] : c.first) first_launch.set(name, value);
        BackgroundProgram first(probe("serve"));
        ASSERT_EQ(first.read_line(), "first") << c.name;
        std::map<std::string, std::string> later = c.later;
        for (const auto& entry : c.first) later.emplace(entry.first, test_support::kUnset);
        EXPECT_EQ(run_program(probe("once", {"later"}), later).output, "handed_over\n") << c.name;
        EXPECT_EQ(first.read_line(), hand_over_line("later")) << c.name;
    }
}

// When no place can hold the guard, the launch says why, place by place, and runs on as an
// instance of its own, as a launch whose guard cannot be set up does.
TEST_F(SingleInstance, WhenNoPlaceCanServeTheLaunchSaysWhyAndRunsUnguarded) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string state_problem;
    };
    const Case cases[] = {
        {"the state directory is a file",
         [&] { scratch_.write("home/.local/state", ""); },
         ": Not a directory (os error 20)"},
        {"the guard's directory is another user's",
         [&] {
             fs::create_directories(state_place());
             fs::permissions(state_place(), fs::perms::owner_all);
             ASSERT_EQ(::chown(state_place().c_str(), 65534, 65534), 0);
         },
         ": owned by another user"},
        {"others may enter the guard's directory",
         [&] {
             fs::create_directories(state_place());
             fs::permissions(state_place(), fs::perms::owner_all | fs::perms::others_exec);
         },
         ": others may enter it"},
    };
    fs::remove(runtime_);
    for (const auto& c : cases) {
        fs::remove_all(home_);
        c.make();
        const std::string expected_start =
            "unguarded\t" + runtime_.string() + ": No such file or directory (os error 2); " + state_place().string();
        // Both run as instances of their own.
        BackgroundProgram first(probe("serve", {"first"}));
        BackgroundProgram second(probe("serve", {"second"}));
        for (BackgroundProgram* launch : {&first, &second}) {
            const std::string line = launch->read_line().value_or("");
            EXPECT_TRUE(line.starts_with(expected_start)) << c.name << "\n" << line;
            EXPECT_TRUE(line.ends_with(c.state_problem)) << c.name << "\n" << line;
        }
    }
}

TEST_F(SingleInstance, ALaterLaunchTooLargeToHandOverEndsWithoutBecomingAnInstance) {
    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");

    // Nine arguments of 120,000 bytes: more than an instance takes.
    const auto later = run_program(probe("once", std::vector<std::string>(9, std::string(120'000, 'x'))));
    EXPECT_EQ(later.exit_code, 0);
    EXPECT_EQ(later.output, "turned_away\n");

    // A frame that announces more than that is refused before it is read.
    Connection raw(socket_path());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send(header(platform::kHandOverMarker, platform::kMaxHandOverBytes + 1)));
    EXPECT_EQ(raw.answer(), 2);

    // The instance took neither and goes on.
    EXPECT_EQ(run_program(probe("once", {"next"})).output, "handed_over\n");
    EXPECT_EQ(first.read_line(), hand_over_line("next"));
}

TEST_F(SingleInstance, AFrameMustArriveWholeInTimeAndHoldsNoOtherLaunchMeanwhile) {
    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");

    // A peer that announces 100 bytes and sends one every half second.
    Connection trickle(socket_path());
    ASSERT_TRUE(trickle.connected());
    std::atomic<int> sent{0};
    std::atomic<bool> cut_off{false};
    std::thread trickler([&] {
        if (!trickle.send(header(platform::kHandOverMarker, 100))) return;
        for (; sent < 100; ++sent) {
            if (!trickle.send("x")) {
                cut_off = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    EXPECT_EQ(run_program(probe("once", {"meanwhile"})).output, "handed_over\n");
    EXPECT_EQ(first.read_line(), hand_over_line("meanwhile"));
    trickler.join();
    EXPECT_TRUE(cut_off);
    EXPECT_LT(sent, 100);
}

TEST_F(SingleInstance, IdleConnectionsKeepNoLaterLaunchWaiting) {
    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");

    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 18; ++i) idle.push_back(std::make_unique<Connection>(socket_path()));

    BackgroundProgram later(probe("once", {"past the idle ones"}));
    EXPECT_EQ(later.read_line(), "handed_over");
    EXPECT_EQ(later.exit_code(), 0);
    EXPECT_EQ(first.read_line(), hand_over_line("past the idle ones"));
}

TEST_F(SingleInstance, LaterLaunchesEndWhileTheInstanceIsStopped) {
    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");
    ASSERT_EQ(::kill(first.pid(), SIGSTOP), 0);
    std::shared_ptr<void> resume(nullptr, [&](void*) { ::kill(first.pid(), SIGCONT); });

    std::vector<std::unique_ptr<BackgroundProgram>> launches;
    for (int i = 0; i < 20; ++i) {
        launches.push_back(std::make_unique<BackgroundProgram>(probe("once", {"stopped " + std::to_string(i)})));
    }
    for (auto& launch : launches) {
        // No answer comes: it leaves its message in the socket, or reaches nobody in time; it
        // never runs as an instance.
        const auto outcome = launch->read_line();
        EXPECT_TRUE(outcome == "unanswered" || outcome == "turned_away") << outcome.value_or("no outcome");
        EXPECT_EQ(launch->exit_code(), 0);
    }

    resume.reset();
    EXPECT_EQ(run_program(probe("once", {"resumed"})).output, "handed_over\n");
    std::optional<std::string> line;
    while ((line = first.read_line()) && *line != hand_over_line("resumed")) {
        EXPECT_TRUE(line->starts_with(hand_over_line("stopped "))) << *line;
    }
    EXPECT_EQ(line, hand_over_line("resumed"));
}

TEST_F(SingleInstance, OnlyOneHandOverWaitsForABusyMainThread) {
    BackgroundProgram first(probe("stall"));
    ASSERT_EQ(first.read_line(), "first");

    std::vector<std::unique_ptr<BackgroundProgram>> launches;
    for (int i = 0; i < 5; ++i) {
        launches.push_back(std::make_unique<BackgroundProgram>(probe("once", {"busy " + std::to_string(i)})));
    }
    // No answer comes while the main thread is busy: each ends after its wait, not handed
    // over.
    for (auto& launch : launches) {
        EXPECT_EQ(launch->read_line(), "unanswered");
        EXPECT_EQ(launch->exit_code(), 0);
    }

    ASSERT_EQ(::kill(first.pid(), SIGUSR1), 0);
    EXPECT_EQ(first.read_line(), "waiting 1");
    // Their messages stayed in the socket: they follow one by one once it is free.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(first.read_line().value_or("").starts_with(hand_over_line("busy ")));
}

}  // namespace
}  // namespace hub
