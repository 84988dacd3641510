/*
 * Handlers for the tool's settings file and its backups. Each reads its arguments one by one and
 * rejects through the call's responder at the first one refused. Writing and restoring answer
 * through `answer`, while reading and listing resolve with JSON.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/backup_listing.hpp"
#include "engine/settings_writer.hpp"

namespace hub {

void write_config_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    auto env = read_env_map(call, "env");
    if (!env) return call.responder.reject(env.error());
    // `keepRecent` must be a whole number from 0 to 4294967295, so 1.0 and -1 are both refused.
    auto keep_recent = read_u32(call, "keepRecent");
    if (!keep_recent) return call.responder.reject(keep_recent.error());
    answer(call.responder, write_config(*target, *env, *keep_recent));
}

void read_current_config_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    // The map read from the target is resolved as a JSON object with the same names and string
    // values.
    call.responder.resolve(env_map_json(read_current_config(*target)));
}

void list_backups_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    auto entries = list_backups(*target);
    if (!entries) return call.responder.reject(entries.error());
    call.responder.resolve(backups_json(*entries));
}

void restore_backup_command(CommandCall& call) {
    auto target = read_string(call, "target");
    if (!target) return call.responder.reject(target.error());
    auto bak_path = read_string(call, "bakPath");
    if (!bak_path) return call.responder.reject(bak_path.error());
    answer(call.responder, restore_backup(*target, *bak_path));
}

}  // namespace hub
