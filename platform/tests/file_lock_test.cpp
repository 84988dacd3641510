// The exclusive file lock itself, on every system: a second taker waits out its patience, gets
// a lock that is released while it waits, and a lock file that cannot be made is an error.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/file_lock.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::FileLock;
using platform::lock_file_path;

// Beside the file, named from the root whatever way the path takes there; a path whose
// directory is missing keeps its own.
TEST(FileLock, TheLockFileIsBesideTheResolvedFile) {
    test_support::ScratchDirectory dir;
    dir.write("real/sub/x", "");
    const fs::path lock_file = lock_file_path(dir / "real" / "settings.json");
    EXPECT_TRUE(lock_file.is_absolute()) << lock_file;
    EXPECT_EQ(lock_file.filename(), fs::path(".settings.json.lock"));
    EXPECT_TRUE(fs::equivalent(lock_file.parent_path(), dir / "real"));
    EXPECT_EQ(lock_file_path(dir / "real" / "sub" / ".." / "settings.json"), lock_file);
    EXPECT_EQ(lock_file_path(dir / "real" / "." / "settings.json"), lock_file);
    EXPECT_EQ(lock_file_path(fs::path("missing") / "settings.json"), fs::path("missing") / ".settings.json.lock");
}

TEST(FileLock, ATakerWaitsForTheHolderAndOnlyForItsPatience) {
    test_support::ScratchDirectory dir;
    const fs::path lock_file = lock_file_path(dir / "settings.json");
    auto taken = FileLock::take(lock_file, 0ms);
    ASSERT_TRUE(taken) << taken.error();
    std::optional<FileLock> first(std::move(taken).value());

    const auto second = FileLock::take(lock_file, 50ms);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error_code(), platform::timed_out());

    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        first.reset();
    });
    const auto third = FileLock::take(lock_file, 60s);
    release.join();
    EXPECT_TRUE(third) << "the lock released during the wait is taken";
    EXPECT_TRUE(fs::is_regular_file(lock_file));
    EXPECT_EQ(fs::file_size(lock_file), 0u);
}

TEST(FileLock, ALockFileThatCannotBeMadeIsAnErrorWithoutWaiting) {
    test_support::ScratchDirectory dir;
    const auto taken = FileLock::take(dir / "missing" / ".settings.json.lock", 60s);
    ASSERT_FALSE(taken);
    EXPECT_NE(taken.error_code(), platform::timed_out());
    EXPECT_TRUE(taken.error_code());
}

}  // namespace
}  // namespace hub
