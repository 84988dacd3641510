#pragma once
// The command handlers: each reads its arguments in order, runs its body and answers.

#include "commands/command_call.hpp"
#include "common/result.hpp"

namespace hub {

// Synchronous commands: run inside the dispatch call.
void list_tools_command(CommandCall& call);
void write_config_command(CommandCall& call);
void read_current_config_command(CommandCall& call);
void list_backups_command(CommandCall& call);
void restore_backup_command(CommandCall& call);
void save_config_command(CommandCall& call);
void delete_config_command(CommandCall& call);
void list_configs_command(CommandCall& call);
void read_guide_command(CommandCall& call);
void install_log_path_command(CommandCall& call);
void read_install_log_command(CommandCall& call);
void delete_install_log_command(CommandCall& call);

// Asynchronous commands: run on a worker of the task runtime.
void install_tool_task(CommandCall& call);
void check_installed_task(CommandCall& call);
void test_claude_task(CommandCall& call);

// Answers a body that only acts: null, or the failure text.
void answer(Responder& responder, const Status& status);

}  // namespace hub
