#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"

namespace hub {

void save_config_command(CommandCall& call) {
    auto name = read_string(call, "name");
    if (!name) return call.responder.reject(name.error());
    auto env = read_env_map(call, "env");
    if (!env) return call.responder.reject(env.error());
    answer_not_yet(call);
}

void delete_config_command(CommandCall& call) {
    auto name = read_string(call, "name");
    if (!name) return call.responder.reject(name.error());
    answer_not_yet(call);
}

void list_configs_command(CommandCall& call) { answer_not_yet(call); }

}  // namespace hub
