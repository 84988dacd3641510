#pragma once
// An exclusive lock that writers of one file take in turn, across processes and threads, so
// that a read-modify-write of the file never overlaps another.
//
// The lock is held on a lock file beside the file, ".<name>.lock", not on the file itself:
// whole-file writes replace the file by a rename, and a lock on the replaced file would guard
// nothing. It is named after the file's resolved path, so a write through a link and one
// through the file it names take the same lock. The lock file is created for the user alone and stays when the lock is released
// (removing it would let a waiter lock a file that no longer has the name). The system drops
// the lock when its holder ends, however it ends, so a killed writer never blocks the next.
//
// POSIX: flock on the lock file, opened close-on-exec so that no child inherits the lock.
// Windows: LockFileEx on a handle that is not inherited.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/os_error.hpp"

namespace hub::platform {

// ".<name>.lock" beside the file that `file` resolves to (resolve_file_path in
// file_store.hpp), so that every name of one file gives the same lock file. A path that
// cannot be resolved, which no write gets through either, keeps its own: ".<name>.lock"
// beside `file`, which must have a file name.
std::filesystem::path lock_file_path(const std::filesystem::path& file);

class FileLock {
public:
    // Takes the lock on `lock_file`, creating the file when it is missing, and waits at most
    // `patience` while another holder has it; held until the value is dropped. Fails with
    // timed_out() when another holder kept the lock for the whole wait, with
    // not_a_regular_file() when something else stands at the lock file's name, and with the
    // system's error when the lock file could not be opened or locked.
    static Result<FileLock> take(const std::filesystem::path& lock_file, std::chrono::milliseconds patience);

    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Releases the lock.
    ~FileLock() = default;

private:
    struct State;  // each system's own
    struct DropState {
        void operator()(State* state) const;
    };
    explicit FileLock(State* state) : state_(state) {}
    std::unique_ptr<State, DropState> state_;
};

// How one attempt to lock without waiting ended, when it did not fail.
enum class LockAttempt { locked, busy };

// The wait shared by every system: repeats `attempt` while it is busy, at growing intervals,
// until it locks, fails (with the attempt's failure), or `patience` has passed (with
// timed_out()).
Status retry_while_busy(const std::function<Result<LockAttempt>()>& attempt, std::chrono::milliseconds patience);

}  // namespace hub::platform
