#pragma once
// Named provider configurations kept in the application's own configs.json.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_text.hpp"
#include "engine/env_map.hpp"
#include "result/result.hpp"

namespace hub {

struct SavedConfig {
    std::string name;
    EnvMap env;
};

enum class ConfigsFileState { missing, readable, unreadable };

struct LoadedConfigs {
    ConfigsFileState state = ConfigsFileState::missing;
    std::vector<SavedConfig> configs;  // empty unless readable
};

// "<profile>\.mirecastle-hub\configs.json".
std::filesystem::path configs_path();

// The configurations of a configs.json text in file order; nullopt when the text breaks any
// reading rule.
std::optional<std::vector<SavedConfig>> read_saved_configs(std::string_view text);

// The file's configurations, and whether it was missing or unreadable.
LoadedConfigs load_configs(const std::filesystem::path& file);

// Writes the list as the whole file. A file that was there but unreadable is first moved
// aside beside it ("configs.json.unreadable.<seconds>"), so that nothing in it is lost.
Status save_configs(const std::filesystem::path& file, const std::vector<SavedConfig>& configs,
                    ConfigsFileState previous);

// save_config and delete_config read, change and rewrite the file under its update lock
// (update_lock.hpp), so that no other writer's change is lost.
// Replaces every configuration named `name` by one at the end of the list. Named after the
// command it serves: a profile of configs.json, never the tool's settings file (write_config).
Status save_config(const std::filesystem::path& file, std::string_view name, const EnvMap& env);
// Removes every configuration named `name`; writes the file in every case.
Status delete_config(const std::filesystem::path& file, std::string_view name);

// Objects with the keys name and env in this order.
json::OrderedJson configs_json(const std::vector<SavedConfig>& configs);

}  // namespace hub
