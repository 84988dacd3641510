/*
 * Handlers for the saved provider profiles. Each reads its string arguments one by one and rejects
 * through the call's responder at the first one refused. Otherwise it saves or deletes the profile
 * in the configs file, or resolves with the list of profiles.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/saved_configs.hpp"

namespace hub {

void save_config_command(CommandCall& call) {
    auto name = read_string(call, "name");
    if (!name) return call.responder.reject(name.error());
    auto env = read_env_map(call, "env");
    if (!env) return call.responder.reject(env.error());
    answer(call.responder, save_config(configs_path(), *name, *env));
}

void delete_config_command(CommandCall& call) {
    auto name = read_string(call, "name");
    if (!name) return call.responder.reject(name.error());
    answer(call.responder, delete_config(configs_path(), *name));
}

void list_configs_command(CommandCall& call) {
    call.responder.resolve(configs_json(load_configs(configs_path()).configs));
}

}  // namespace hub
