/*
 * Keeps named configurations in configs.json. load_configs reads and classifies the file,
 * save_configs writes a whole list, and save_config and delete_config join the two under the
 * file's update lock through update_configs. A file that exists but cannot be read is renamed
 * aside before it is overwritten, so its bytes survive. Writes ask for
 * platform::FileAccess::owner_only.
 */
#include "engine/saved_configs/saved_configs.hpp"

#include <algorithm>
#include <functional>

#include "engine/file_text.hpp"
#include "engine/pretty_json.hpp"
#include "engine/update_lock.hpp"
#include "engine/user_environment.hpp"
#include "platform/file_store.hpp"
#include "platform/user_locations.hpp"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxNameAttempts = 100000;

// symlink_status is used so that a link counts as taken even when it points nowhere.
bool name_taken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Moves an unreadable configs.json aside under a free name that says why and when.
Status keep_unreadable_file(const fs::path& file) {
    // operator+= appends to the file name itself, so the suffix extends "configs.json" rather than
    // replacing its extension.
    const fs::path first_choice = fs::path(file) += ".unreadable." + std::to_string(current_unix_seconds());
    for (unsigned attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        fs::path candidate = first_choice;
        if (attempt > 0) candidate += "." + std::to_string(attempt);
        if (name_taken(candidate)) continue;
        std::error_code error;
        fs::rename(file, candidate, error);
        if (error) return fail("写: " + os_error_text(error));
        return {};
    }
    // Reached only when every name tried was taken.
    return fail("写: " + os_error_text(std::make_error_code(std::errc::file_exists)));
}

std::vector<SavedConfig> without_name(std::vector<SavedConfig> configs, std::string_view name) {
    std::erase_if(configs, [&](const SavedConfig& config) { return config.name == name; });
    return configs;
}

Status create_parent_directory(const fs::path& file) {
    if (const fs::path parent = file.parent_path(); !parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) return fail("创建目录: " + os_error_text(error));
    }
    return {};
}

// Reads the file, changes its list and writes it back under the file's update lock, whose
// lock file needs the directory first.
Status update_configs(const fs::path& file,
                      const std::function<std::vector<SavedConfig>(std::vector<SavedConfig>)>& change) {
    if (auto made = create_parent_directory(file); !made) return made;
    const auto lock = lock_for_update(file);
    if (!lock) return fail("锁定: " + lock.error());
    // change always receives a list, empty when the file was missing or unreadable, and the state
    // is passed on so an unreadable file is kept aside.
    LoadedConfigs loaded = load_configs(file);
    return save_configs(file, change(std::move(loaded.configs)), loaded.state);
}

}  // namespace

fs::path configs_path() {
    return platform::path_from_windows_form(user_profile_text() + "\\.mirecastle-hub\\configs.json");
}

LoadedConfigs load_configs(const fs::path& file) {
    const auto bytes = platform::read_whole_file(file);
    if (!bytes) {
        // Only a missing file counts as missing; any other read error marks it unreadable, so the
        // next save moves it aside.
        const bool missing = bytes.error_code() == std::errc::no_such_file_or_directory;
        return {missing ? ConfigsFileState::missing : ConfigsFileState::unreadable, {}};
    }
    auto configs = read_saved_configs(*bytes);
    if (!configs) return {ConfigsFileState::unreadable, {}};
    return {ConfigsFileState::readable, std::move(*configs)};
}

Status save_configs(const fs::path& file, const std::vector<SavedConfig>& configs, ConfigsFileState previous) {
    if (auto made = create_parent_directory(file); !made) return made;
    json::OrderedJson document;
    // OrderedJson keeps "configs" as the only key, and each entry's keys in the order name, env.
    document["configs"] = configs_json(configs);
    auto bytes = pretty_json_text(document);
    if (!bytes) return fail("序列化: " + bytes.error());
    // The move aside comes after serialization, so a list that cannot be serialized leaves the
    // unreadable file where it is.
    if (previous == ConfigsFileState::unreadable) {
        if (auto kept = keep_unreadable_file(file); !kept) return kept;
    }
    if (auto written = platform::replace_file_contents(file, *bytes, platform::FileAccess::owner_only); !written) {
        return fail("写: " + written.error());
    }
    return {};
}

Status save_config(const fs::path& file, std::string_view name, const EnvMap& env) {
    return update_configs(file, [&](std::vector<SavedConfig> configs) {
        configs = without_name(std::move(configs), name);
        // Removing first and then appending moves a saved name to the end of the list and keeps it
        // there only once.
        configs.push_back({std::string(name), env});
        return configs;
    });
}

Status delete_config(const fs::path& file, std::string_view name) {
    return update_configs(file, [&](std::vector<SavedConfig> configs) { return without_name(std::move(configs), name); });
}

json::OrderedJson configs_json(const std::vector<SavedConfig>& configs) {
    json::OrderedJson array = json::OrderedJson::array();
    for (const auto& config : configs) {
        json::OrderedJson object;
        object["name"] = config.name;
        object["env"] = json::OrderedJson::object();
        // env members are written in the EnvMap's own iteration order.
        for (const auto& [key, value] : config.env) object["env"][key] = value;
        array.push_back(std::move(object));
    }
    return array;
}

}  // namespace hub
