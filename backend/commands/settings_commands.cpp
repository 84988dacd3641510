#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"

namespace hub {

void write_config_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    auto env = read_env_map(call, "env");
    if (!env) return call.responder.reject(env.error());
    auto keep_recent = read_u32(call, "keepRecent");
    if (!keep_recent) return call.responder.reject(keep_recent.error());
    answer_not_yet(call);
}

void read_current_config_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    answer_not_yet(call);
}

void list_backups_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    answer_not_yet(call);
}

void restore_backup_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    auto bak_path = read_string(call, "bakPath");
    if (!bak_path) return call.responder.reject(bak_path.error());
    answer_not_yet(call);
}

}  // namespace hub
