#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/saved_configs/saved_configs.hpp"

namespace hub {

// `save_config` keeps the name the interface calls it by. It stores a named provider profile
// in our configs.json; the tool's settings file is written by `write_config`.
CommandOutcome save_config_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("name"), env_map_argument("env"));
    if (!args) return args.failure();
    const auto& [name, env] = *args;
    return null_answer(save_config(configs_path(), name, env));
}

CommandOutcome delete_config_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("name"));
    if (!args) return args.failure();
    const auto& [name] = *args;
    return null_answer(delete_config(configs_path(), name));
}

CommandOutcome list_configs_command(const CommandCall&) {
    return json_answer(configs_json(load_configs(configs_path()).configs));
}

}  // namespace hub
