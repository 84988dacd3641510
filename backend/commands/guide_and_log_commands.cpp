/*
 * Bodies for the per-tool guide and install-log commands, each keyed by a `tool` string argument.
 * Three of them share `text_for_tool`, which answers with the text that was found as a JSON
 * string, or null when there is none. Deleting the log answers null on success or passes its
 * failure on.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/logs_guides/guides.hpp"
#include "engine/logs_guides/install_logs.hpp"

namespace hub {

namespace {

// Reads `tool` and answers with what `find` gives for it: a text, or null.
CommandOutcome text_for_tool(const CommandCall& call, std::optional<std::string> (*find)(std::string_view tool)) {
    // A missing `tool`, or one that is not a string, fails before `find` is called.
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    const auto text = find(tool);
    return json_answer(text ? json::Json(*text) : json::Json(nullptr));
}

}  // namespace

CommandOutcome read_guide_command(const CommandCall& call) { return text_for_tool(call, read_guide); }

CommandOutcome install_log_path_command(const CommandCall& call) { return text_for_tool(call, install_log_path); }

CommandOutcome read_install_log_command(const CommandCall& call) { return text_for_tool(call, read_install_log); }

CommandOutcome delete_install_log_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    return null_answer(delete_install_log(tool));
}

}  // namespace hub
