#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"

namespace hub {

void read_guide_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    answer_not_yet(call);
}

void install_log_path_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    answer_not_yet(call);
}

void read_install_log_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    answer_not_yet(call);
}

void delete_install_log_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    answer_not_yet(call);
}

}  // namespace hub
