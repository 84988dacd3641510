#pragma once
// The settings path and the names of its backups.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hub {

// The system cuts a path at its first NUL character, so a path argument holding one would
// name another file than the caller's: such a path touches nothing, and a command that can
// fail rejects it with this text.
inline constexpr char kNulInPathText[] = "路径含有 NUL 字符";
bool holds_nul(std::string_view path_argument);

// The target with every "%USERPROFILE%" replaced by the user's profile directory.
std::filesystem::path expand_user_profile(std::string_view target);

// The path without its last component: nullopt for a root or an empty path, empty for a
// bare file name.
std::optional<std::filesystem::path> parent_of(const std::filesystem::path& path);

// The file name without its last extension, as text; nullopt when the path has no file
// name or the stem is not valid Unicode.
std::optional<std::string> file_stem_text(const std::filesystem::path& path);

// "<stem>.json.bak.": every entry beside the settings file whose name begins with it is a
// backup of that file.
std::string backup_prefix(std::string_view stem);

// Beside the settings file: "<stem>.json.bak.<seconds>".
std::filesystem::path backup_file_path(const std::filesystem::path& path, std::uint64_t seconds);

bool is_backup_name(const std::filesystem::directory_entry& entry, std::string_view prefix);

}  // namespace hub
