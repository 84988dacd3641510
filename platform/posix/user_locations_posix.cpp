/*
 * Reads environment variables and builds paths, turning Windows-style separators into POSIX ones.
 */
#include "platform/user_locations.hpp"

#include <algorithm>
#include <cstdlib>

namespace hub::platform {

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> user_profile_variable() {
    // USERPROFILE wins over HOME when both are set.
    if (auto profile = environment_variable("USERPROFILE")) return profile;
    return environment_variable("HOME");
}

std::optional<std::string> temporary_directory_variable() {
    if (auto temp = environment_variable("TEMP")) return temp;
    if (auto tmpdir = environment_variable("TMPDIR")) return tmpdir;
    // TEMP, then TMPDIR, then /tmp, so this never returns nullopt.
    return std::string("/tmp");
}

std::filesystem::path path_from_windows_form(std::string_view text) {
    std::string native(text);
    // Every backslash becomes a slash, e.g. "a\b" gives "a/b".
    std::replace(native.begin(), native.end(), '\\', '/');
    return std::filesystem::path(native);
}

std::filesystem::path join_directory_and_name(std::string_view directory, std::string_view name) {
    std::string joined(directory);
    // A separator is added only when the directory lacks one, and an empty directory gives the
    // bare name; e.g. "dir" and "f" give "dir/f".
    if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += name;
    return path_from_windows_form(joined);
}

}  // namespace hub::platform
