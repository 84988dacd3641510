/*
 * Registers the running program as the user's handler for a URL scheme on XDG desktops. A desktop
 * entry naming the binary from /proc/self/exe is written under the data home's applications
 * directory. That entry then becomes the scheme's default in the config home's mimeapps.list.
 */
#include "platform/url_scheme_registration.hpp"

#include <filesystem>
#include <optional>

#include "platform/desktop_entry.hpp"
#include "platform/file_store.hpp"
#include "platform/user_locations.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

// An XDG base directory: the variable when it holds an absolute path, else its default
// under the home directory.
std::optional<fs::path> base_directory(const char* variable, const char* under_home) {
    // An unset, empty or relative value falls back, e.g. XDG_DATA_HOME unset with HOME=/home/u
    // gives /home/u/.local/share.
    if (auto value = environment_variable(variable); value && fs::path(*value).is_absolute()) return fs::path(*value);
    auto home = environment_variable("HOME");
    if (!home || home->empty()) return std::nullopt;
    return fs::path(*home) / under_home;
}

}  // namespace

Status register_url_scheme_handler(const UrlSchemeHandler& handler) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return os_failure(error);
    const auto data_home = base_directory("XDG_DATA_HOME", ".local/share");
    const auto config_home = base_directory("XDG_CONFIG_HOME", ".config");
    // A missing HOME, with no absolute variable either, leaves no place to write and is reported
    // as no_such_file_or_directory.
    if (!data_home || !config_home) return os_failure(std::make_error_code(std::errc::no_such_file_or_directory));

    const std::string desktop_id = handler.identifier + ".desktop";
    const fs::path applications = *data_home / "applications";
    // Both directories are created with their parents, since a fresh account may have neither.
    fs::create_directories(applications, error);
    if (error) return os_failure(error);
    HUB_TRY(replace_file_contents(applications / desktop_id,
                                  url_handler_desktop_entry(program.native(), handler.display_name, handler.scheme),
                                  FileAccess::keep_existing));

    fs::create_directories(*config_home, error);
    if (error) return os_failure(error);
    const fs::path mimeapps = *config_home / "mimeapps.list";
    auto read = read_whole_file(mimeapps);
    // Only a file that is not there counts as empty: anything else would lose its lines.
    if (!read && read.error_code() != std::errc::no_such_file_or_directory) return read.failure();
    const std::string existing = read ? std::move(*read) : std::string();
    const std::string updated = mimeapps_with_default_handler(existing, handler.scheme, desktop_id);
    // An unchanged file is left alone instead of being written again.
    if (updated == existing) return {};
    return replace_file_contents(mimeapps, updated, FileAccess::keep_existing);
}

}  // namespace hub::platform
