#pragma once
// The command bodies: each reads its arguments and gives back its answer or its failure;
// the dispatcher answers the call once with it.

#include <string>
#include <string_view>

#include "contract/command_call.hpp"
#include "common/json_text.hpp"
#include "result/result.hpp"

namespace hub {

// The compact JSON text a call is resolved with.
struct JsonAnswer {
    std::string text;
};

using CommandOutcome = Result<JsonAnswer>;
using CommandBody = CommandOutcome (*)(const CommandCall&);

inline JsonAnswer json_answer(const json::Json& value) { return {json::compact(value)}; }
inline JsonAnswer json_answer(const json::OrderedJson& value) { return {json::compact(value)}; }
// A body that only acts: null, or its failure.
inline CommandOutcome null_answer(const Status& status) {
    if (!status) return status.failure();
    return JsonAnswer{"null"};
}

// Runs `body` and answers the call with its outcome. An exception thrown by the body is
// caught here and rejects the call with a text that names `command`.
void answer_with_body(std::string_view command, CommandBody body, CommandCall& call);

// Each command `x` has its body `x_command`, or `x_task` for the three that run on the task
// runtime, in the file named after what it serves.

// catalogue_commands.cpp
CommandOutcome list_tools_command(const CommandCall& call);
// install_commands.cpp
CommandOutcome install_tool_task(const CommandCall& call);
// detection_commands.cpp
CommandOutcome check_installed_task(const CommandCall& call);
// endpoint_test_commands.cpp
CommandOutcome test_claude_task(const CommandCall& call);
// settings_file_commands.cpp: the tool's settings file
CommandOutcome write_config_command(const CommandCall& call);
CommandOutcome read_current_config_command(const CommandCall& call);
// settings_backup_commands.cpp: the settings file's backups
CommandOutcome list_backups_command(const CommandCall& call);
CommandOutcome restore_backup_command(const CommandCall& call);
// saved_config_commands.cpp: the named provider profiles in configs.json
CommandOutcome save_config_command(const CommandCall& call);
CommandOutcome delete_config_command(const CommandCall& call);
CommandOutcome list_configs_command(const CommandCall& call);
// guide_and_log_commands.cpp
CommandOutcome read_guide_command(const CommandCall& call);
CommandOutcome install_log_path_command(const CommandCall& call);
CommandOutcome read_install_log_command(const CommandCall& call);
CommandOutcome delete_install_log_command(const CommandCall& call);

}  // namespace hub
