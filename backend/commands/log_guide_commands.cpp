/*
 * Bodies for the guide and install-log commands, each reading one `tool` string argument before
 * any lookup. The three readers answer through `text_or_null`, and deleting the log answers null
 * or its failure.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/guides.hpp"
#include "engine/install_logs.hpp"

namespace hub {

namespace {

// An absent text becomes JSON null and a present one a JSON string, so a tool with no guide or log
// gets `null` rather than an error.
JsonAnswer text_or_null(const std::optional<std::string>& text) {
    return json_answer(text ? json::Json(*text) : json::Json(nullptr));
}

}  // namespace

CommandOutcome read_guide_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    return text_or_null(read_guide(tool));
}

CommandOutcome install_log_path_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    return text_or_null(install_log_path(tool));
}

CommandOutcome read_install_log_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    return text_or_null(read_install_log(tool));
}

CommandOutcome delete_install_log_command(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    return null_answer(delete_install_log(tool));
}

}  // namespace hub
