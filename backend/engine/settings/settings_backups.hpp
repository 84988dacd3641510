#pragma once
// Taking backups of a settings file, pruning the old ones and restoring one.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "result/result.hpp"

namespace hub {

// Copies the settings file (content and last-write time) beside it under the backup name
// for `seconds`. A backup never replaces another: when that name is taken, the next free
// "<name>.1", "<name>.2", ... is used. Gives the new backup's path; the failure text is the
// cause alone.
Result<std::filesystem::path> take_backup(const std::filesystem::path& path, std::uint64_t seconds);

// Removes the oldest backups of the settings file (by last-write time) until `keep_recent`
// are left. Silent: whatever fails ends the prune or skips that backup.
void prune_backups(const std::filesystem::path& path, std::uint32_t keep_recent);

// Copies the file at `bak_path` over the settings file, after backing the current one up;
// both under the settings file's update lock (update_lock.hpp).
Status restore_backup(std::string_view target, std::string_view bak_path);

// Removes one file; a failure is dropped.
void delete_backup_file(const std::filesystem::path& path);

}  // namespace hub
