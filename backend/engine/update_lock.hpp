#pragma once
// Writers of one file take turns: a command that reads a file, changes it and writes it back
// holds the file's update lock from before the read until after the write, so that a second
// process (another window, hub-invoke, a script) cannot slip a write in between and have it
// lost. A holder that keeps the lock past the wait makes the command fail, never hang.

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/file_lock.hpp"
#include "result/result.hpp"

namespace hub {

inline constexpr std::chrono::seconds kUpdateLockPatience{10};

// The update lock of `file`, held until the value is dropped. A path without a file name can
// take no write, so it needs no lock: the value is then empty. The failure text is the cause
// alone, for the command to put its prefix before.
Result<std::optional<platform::FileLock>> lock_for_update(const std::filesystem::path& file);

}  // namespace hub
