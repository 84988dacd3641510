#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/settings/settings_writer.hpp"

namespace hub {

// `write_config` keeps the name the interface calls it by. It writes the provider settings
// into the tool's own settings file; the named profiles of configs.json are `save_config`'s.
CommandOutcome write_config_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("target"), env_map_argument("env"), u32_argument("keepRecent"));
    if (!args) return args.failure();
    const auto& [target, env, keep_recent] = *args;
    return null_answer(write_config(target, env, keep_recent));
}

CommandOutcome read_current_config_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("target"));
    if (!args) return args.failure();
    const auto& [target] = *args;
    return json_answer(env_map_json(read_current_config(target)));
}

}  // namespace hub
