/*
 * Turns a settings target text into a filesystem path and derives the names of the file's backups.
 * expand_user_profile substitutes the profile directory, and parent_of and file_stem_text take the
 * resulting path apart. backup_prefix, backup_file_path and is_backup_name all build on the same
 * "<stem>.json.bak." prefix, so a backup written under one name is later found by the others.
 */
#include "engine/settings/settings_paths.hpp"

#include "text/utf8.hpp"
#include "engine/user_environment.hpp"
#include "platform/user_locations.hpp"
#include "platform/utf8_path.hpp"

namespace hub {

namespace fs = std::filesystem;

bool holds_nul(std::string_view path_argument) { return path_argument.find('\0') != std::string_view::npos; }

fs::path expand_user_profile(std::string_view target) {
    constexpr std::string_view kVariable = "%USERPROFILE%";
    const std::string profile = user_profile_text();
    std::string expanded;
    std::size_t from = 0;
    // Each search starts again at `from`, just past the last match, and looks in the target rather
    // than in the text built so far. A profile text that itself holds "%USERPROFILE%" is therefore
    // not expanded again. For example, "%USERPROFILE%/a" with profile "/h" gives "/h/a".
    for (std::size_t at = target.find(kVariable); at != std::string_view::npos; at = target.find(kVariable, from)) {
        expanded.append(target.substr(from, at - from));
        expanded += profile;
        from = at + kVariable.size();
    }
    expanded.append(target.substr(from));
    return platform::path_from_windows_form(expanded);
}

std::optional<fs::path> parent_of(const fs::path& path) {
    // A root such as "/" and an empty path both have no relative part, so they get nullopt rather
    // than a parent.
    if (!path.has_relative_path()) return std::nullopt;
    return path.parent_path();
}

std::optional<std::string> file_stem_text(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string stem = platform::utf8_from_path(path.stem());
    if (!utf8::is_valid(stem)) return std::nullopt;
    return stem;
}

std::string backup_prefix(std::string_view stem) { return std::string(stem) + ".json.bak."; }

fs::path backup_file_path(const fs::path& path, std::uint64_t seconds) {
    const fs::path name = path.filename();
    // Without a real file name there is no stem to build a backup name from, so the path comes
    // back unchanged.
    if (name.empty() || name == "." || name == "..") return path;
    return path.parent_path() /
           platform::path_from_utf8(backup_prefix(platform::utf8_from_path(path.stem())) + std::to_string(seconds));
}

bool is_backup_name(const fs::directory_entry& entry, std::string_view prefix) {
    return platform::utf8_from_path(entry.path().filename()).starts_with(prefix);
}

}  // namespace hub
