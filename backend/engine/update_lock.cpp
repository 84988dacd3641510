/*
 * Takes the per-file update lock beside `file`, waiting up to kUpdateLockPatience. A timeout
 * becomes a message naming the file and the wait in seconds.
 */
#include "engine/update_lock.hpp"

#include <string>

#include "engine/file_text.hpp"

namespace hub {

Result<std::optional<platform::FileLock>> lock_for_update(const std::filesystem::path& file) {
    if (file.filename().empty()) return std::optional<platform::FileLock>();
    const auto lock_file = platform::lock_file_path(file);
    auto taken = platform::FileLock::take(lock_file, kUpdateLockPatience);
    if (taken) return std::optional<platform::FileLock>(std::move(taken).value());
    if (taken.error_code() == platform::timed_out()) {
        return fail("另一个进程正在修改 " + path_text(file) + "，已等待 " + std::to_string(kUpdateLockPatience.count()) +
                    " 秒");
    }
    // Any other failure names the lock file, not the settings file, followed by the cause.
    return fail(path_text(lock_file) + ": " + taken.error());
}

}  // namespace hub
