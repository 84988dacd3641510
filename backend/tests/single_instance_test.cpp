// The single-instance guard between real processes: hand-over, stale sockets, races.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/background_program.hpp"
#include "support/program_run.hpp"
#include "support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using testing::BackgroundProgram;
using testing::run_program;
using testing::ScratchDirectory;

// Path to the probe program, fixed at build time; every launch in these tests runs it as a
// separate process.
constexpr const char* kProbe = HUB_SINGLE_INSTANCE_PROBE;
// The identifier names the files the guard keeps in the runtime directory, such as
// `<identifier>.sock` and `<identifier>.lock`.
constexpr const char* kIdentifier = "com.example.probe";

// Each test gets its own runtime directory, private as the session's is.
class SingleInstance : public ::testing::Test {
protected:
    // Replacing the permissions with owner_all leaves mode 0700, the private runtime directory the
    // probe accepts; the last test widens it to see the probe turn it down.
    void SetUp() override {
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    // Clearing the variable keeps this fixture's scratch path out of any test that runs afterwards
    // in the same process.
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // Builds the probe's argv in the order it reads it: program, identifier, mode ("serve" stays
    // running, "once" exits after answering), then the extra arguments.
    std::vector<std::string> probe(const std::string& mode, std::vector<std::string> arguments = {}) const {
        std::vector<std::string> argv{kProbe, kIdentifier, mode};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }

    // scratch_ is declared before runtime_ so it is built first; runtime_'s initializer reads it,
    // and swapping the two would read an unbuilt directory.
    ScratchDirectory scratch_;
    fs::path runtime_ = scratch_ / "runtime";
};

TEST_F(SingleInstance, LaterLaunchHandsItsDirectoryAndArgumentsOverAndExitsZero) {
    BackgroundProgram first(probe("serve"));
    ASSERT_EQ(first.read_line(), "first");

    // The arguments cover a "|" inside an argument, a URL with "?" and "=", and an empty string;
    // the empty one shows up as the trailing tab in the expected line.
    const auto later = run_program(probe("serve", {"a|b", "mirecastle://install?pkg=uv", ""}));
    EXPECT_EQ(later.exit_code, 0);
    EXPECT_EQ(later.output, "handed_over\n");
    // The "|" inside the first argument splits it on the receiving side.
    EXPECT_EQ(first.read_line(),
              "handover\t" + fs::current_path().string() + "\t" + kProbe + "\ta\tb\tmirecastle://install?pkg=uv\t");
}

// Leaving the scope destroys the BackgroundProgram, which ends the first instance by a signal and
// leaves its socket file behind.
TEST_F(SingleInstance, SocketLeftByAKilledInstanceDoesNotBlockANewStart) {
    {
        BackgroundProgram killed(probe("serve"));
        ASSERT_EQ(killed.read_line(), "first");
    }  // ended by a signal: nothing of it cleans up
    ASSERT_TRUE(fs::exists(runtime_ / (std::string(kIdentifier) + ".sock")));

    // Printing "first" means the new instance took over the stale socket rather than trying to
    // hand over to a dead one.
    BackgroundProgram next(probe("serve"));
    ASSERT_EQ(next.read_line(), "first");
    EXPECT_EQ(run_program(probe("once", {"again"})).output, "handed_over\n");
    EXPECT_EQ(next.read_line(), "handover\t" + fs::current_path().string() + "\t" + kProbe + "\tagain");
}

// Two "once" runs in a row both report "first", so a normal exit frees the name for the next
// launch.
TEST_F(SingleInstance, InstanceThatExitsReleasesTheName) {
    EXPECT_EQ(run_program(probe("once")).output, "first\n");
    EXPECT_EQ(run_program(probe("once")).output, "first\n");
}

// All six processes are started before any output is read, so they compete for the name at the
// same time.
TEST_F(SingleInstance, RacingLaunchesEndWithExactlyOneInstance) {
    constexpr int kLaunches = 6;
    std::vector<std::unique_ptr<BackgroundProgram>> launches;
    for (int i = 0; i < kLaunches; ++i) {
        launches.push_back(std::make_unique<BackgroundProgram>(probe("serve", {"launch " + std::to_string(i)})));
    }
    std::vector<std::string> outcomes;
    BackgroundProgram* instance = nullptr;
    for (auto& launch : launches) {
        // The pointer taken from the unique_ptr stays valid while launches owns the programs, even
        // as the vector itself moves.
        outcomes.push_back(launch->read_line().value_or("no answer"));
        if (outcomes.back() == "first") instance = launch.get();
    }
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "first"), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "handed_over"), kLaunches - 1);
    ASSERT_NE(instance, nullptr);
    // The winner must receive one handover line for each of the other kLaunches - 1 = 5 launches.
    for (int i = 0; i < kLaunches - 1; ++i) EXPECT_TRUE(instance->read_line().value_or("").starts_with("handover\t"));
}

// Adding group and others read+exec bits makes the runtime directory 0755, which the probe must
// refuse in favour of a private directory under TMPDIR.
TEST_F(SingleInstance, RuntimeDirectoryOthersMayEnterIsPassedOverForAPrivateOne) {
    fs::permissions(runtime_, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const fs::path temporary = scratch_ / "tmp";
    fs::create_directory(temporary);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const auto run = run_program(probe("once"));
    ::unsetenv("TMPDIR");
    EXPECT_EQ(run.output, "first\n");
    EXPECT_FALSE(fs::exists(runtime_ / (std::string(kIdentifier) + ".lock")));
    const fs::path fallback = temporary / (std::string(kIdentifier) + "-" + std::to_string(::getuid()));
    struct stat info{};
    ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
    // Masking with 0777 compares only the permission bits; the file-type bits in st_mode would
    // otherwise make the comparison fail.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(fallback / (std::string(kIdentifier) + ".lock")));
}

}  // namespace
}  // namespace hub
