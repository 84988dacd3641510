#include "platform/user_locations.hpp"

#include <windows.h>

#include <vector>

#include "platform/wide_text.hpp"

namespace hub::platform {

std::optional<std::string> environment_variable(const char* name) {
    const std::wstring wide_name = wide_from_utf8(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            // Set but empty, or not set at all.
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < buffer.size()) return utf8_from_wide(std::wstring_view(buffer.data(), length));
        buffer.resize(length);  // the size it needs, terminator included
    }
}

// No fallbacks here: what the application names is exactly what the system holds.
std::optional<std::string> user_profile_variable() { return environment_variable("USERPROFILE"); }

std::optional<std::string> temporary_directory_variable() { return environment_variable("TEMP"); }

std::filesystem::path path_from_windows_form(std::string_view text) { return std::filesystem::path(wide_from_utf8(text)); }

std::filesystem::path join_directory_and_name(std::string_view directory, std::string_view name) {
    std::string joined(directory);
    // A bare drive ("C:") names that drive's current directory: the name follows it directly.
    const bool bare_drive = joined.size() == 2 && joined[1] == ':';
    if (!joined.empty() && !bare_drive && joined.back() != '\\' && joined.back() != '/') joined += '\\';
    joined += name;
    return path_from_windows_form(joined);
}

}  // namespace hub::platform
