/*
 * Routes a command call by its name to that command's body. `dispatch_command` looks the name up
 * in a fixed table. A synchronous body runs on the calling thread through `answer_with_body`, and
 * an asynchronous one goes to the shared task runtime, which takes the same path on a worker
 * thread. `run_guarded` turns any exception from a body into a failure, so a found call ends in
 * one resolve or one reject.
 */
#include "commands/dispatch.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string_view>

#include "commands/command_bodies.hpp"
#include "commands/task_runtime.hpp"

namespace hub {

namespace {

struct Command {
    std::string_view name;
    CommandBody body;
    bool asynchronous;
};

// Names must match exactly. The flag is true only for the three bodies that are handed to the task
// runtime.
constexpr std::array<Command, 15> kCommands{{
    {"list_tools", list_tools_command, false},
    {"check_installed", check_installed_task, true},
    {"install_tool", install_tool_task, true},
    {"test_claude", test_claude_task, true},
    {"write_config", write_config_command, false},
    {"read_current_config", read_current_config_command, false},
    {"list_backups", list_backups_command, false},
    {"restore_backup", restore_backup_command, false},
    {"save_config", save_config_command, false},
    {"delete_config", delete_config_command, false},
    {"list_configs", list_configs_command, false},
    {"read_guide", read_guide_command, false},
    {"install_log_path", install_log_path_command, false},
    {"read_install_log", read_install_log_command, false},
    {"delete_install_log", delete_install_log_command, false},
}};

// A linear search over the fixed table. The first entry with the name wins, so a duplicate name
// further down would never be reached.
const Command* find_command(std::string_view name) {
    for (const auto& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

CommandOutcome run_guarded(std::string_view command, CommandBody body, const CommandCall& call) {
    try {
        return body(call);
    } catch (const std::exception& e) {
        // For example, a body for `list_tools` that throws std::runtime_error("x") yields the
        // failure "internal error in list_tools: x".
        return fail("internal error in " + std::string(command) + ": " + e.what());
    } catch (...) {
        return fail("internal error in " + std::string(command));
    }
}

}  // namespace

void answer_with_body(std::string_view command, CommandBody body, CommandCall& call) {
    auto outcome = run_guarded(command, body, call);
    if (outcome) {
        call.responder.resolve_json_text(std::move(outcome->text));
    } else {
        call.responder.reject(outcome.error());
    }
}

bool dispatch_command(CommandCall call) {
    const Command* command = find_command(call.name);
    if (!command) {
        call.responder.abandon();
        return false;
    }
    if (!command->asynchronous) {
        answer_with_body(command->name, command->body, call);
        return true;
    }
    // std::function needs a copyable callable, so the move-only call rides in a shared_ptr.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    // The `command` pointer points into the static table, so it stays valid on the worker thread
    // after this function returns.
    TaskRuntime::shared().spawn([command, owned] { answer_with_body(command->name, command->body, *owned); });
    return true;
}

}  // namespace hub
