#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"

namespace hub {

void install_tool_task(CommandCall& call) {
    auto id = read_string(call, "id");
    if (!id) return call.responder.reject(id.error());
    auto env = read_optional_env_map(call, "env");
    if (!env) return call.responder.reject(env.error());
    answer_not_yet(call);
}

void check_installed_task(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    answer_not_yet(call);
}

}  // namespace hub
