#pragma once
// The temporary files through which whole files are written: "." + the file's name +
// ".tmp-<process id>-<counter>", beside the file. A writer that is killed leaves its
// temporary behind; the next write of the same file removes it once its process is gone.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hub::platform {

std::string temporary_file_name(std::string_view file_name, std::uint64_t process_id, std::uint64_t counter);

// The writer's process id when `entry_name` is a temporary name of `file_name`.
std::optional<std::uint64_t> temporary_file_writer(std::string_view entry_name, std::string_view file_name);

// Removes from `directory` the temporary files of `file_name` whose writer process no longer
// runs; a temporary of a running writer is never touched. Failures are dropped.
void remove_stale_temporaries(const std::filesystem::path& directory, const std::filesystem::path& file_name);

}  // namespace hub::platform
