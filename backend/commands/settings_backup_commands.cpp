/*
 * Bodies for `list_backups` and `restore_backup`, both keyed by a `target` string. Listing answers
 * with the entries' JSON or the listing's failure. Restoring also reads `bakPath` after `target`
 * and answers null or its failure.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/settings/backup_listing.hpp"
#include "engine/settings/settings_backups.hpp"

namespace hub {

CommandOutcome list_backups_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("target"));
    if (!args) return args.failure();
    const auto& [target] = *args;
    auto entries = list_backups(target);
    if (!entries) return entries.failure();
    return json_answer(backups_json(*entries));
}

CommandOutcome restore_backup_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("target"), string_argument("bakPath"));
    if (!args) return args.failure();
    const auto& [target, bak_path] = *args;
    return null_answer(restore_backup(target, bak_path));
}

}  // namespace hub
