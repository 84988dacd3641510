#include "platform/file_lock.hpp"

#include <algorithm>
#include <thread>

#include "platform/file_store.hpp"

namespace hub::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Short first, so that a lock held for a moment costs little; capped, so that a waiter sees
// a released lock soon.
constexpr std::chrono::milliseconds kFirstInterval{1};
constexpr std::chrono::milliseconds kLongestInterval{32};

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& file) {
    const auto found = resolve_file_path(file);
    const std::filesystem::path& resolved = found ? *found : file;
    std::filesystem::path name(".");
    name += resolved.filename();
    name += ".lock";
    return resolved.parent_path() / name;
}

Status retry_while_busy(const std::function<Result<LockAttempt>()>& attempt, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    auto interval = kFirstInterval;
    for (;;) {
        const auto outcome = attempt();
        if (!outcome) return outcome.failure();
        if (*outcome == LockAttempt::locked) return {};
        const auto now = Clock::now();
        if (now >= deadline) return os_failure(timed_out());
        std::this_thread::sleep_for(std::min<Clock::duration>(interval, deadline - now));
        interval = std::min(interval * 2, kLongestInterval);
    }
}

}  // namespace hub::platform
