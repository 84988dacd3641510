#pragma once
// The user's places as the application names them in Windows form: "%USERPROFILE%",
// backslash-separated paths and the temporary directory. Each system maps them onto its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hub::platform {

// An environment variable's value as UTF-8 bytes; nullopt when it is not set. The bytes are
// the system's own and may not be valid UTF-8 on systems that do not enforce it.
std::optional<std::string> environment_variable(const char* name);

// What "%USERPROFILE%" stands for: USERPROFILE; on POSIX HOME when USERPROFILE is not set.
std::optional<std::string> user_profile_variable();

// The temporary directory the setup scripts write their logs to: TEMP; on POSIX TMPDIR
// when TEMP is not set, and /tmp when neither is.
std::optional<std::string> temporary_directory_variable();

// A path written in Windows form as a path of this system: on POSIX every backslash
// separates components.
std::filesystem::path path_from_windows_form(std::string_view text);

// `directory` and `name` joined as a directory and a file in it: a separator goes between
// them unless `directory` is empty or already ends with one.
std::filesystem::path join_directory_and_name(std::string_view directory, std::string_view name);

}  // namespace hub::platform
