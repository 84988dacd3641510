/*
 * Answers `check_installed` with what detection reports for the `tool` argument: its output as a
 * JSON string, or null when nothing is reported.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/install/tool_detection.hpp"

namespace hub {

CommandOutcome check_installed_task(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("tool"));
    if (!args) return args.failure();
    const auto& [tool] = *args;
    const auto output = detect_installed(tool);
    return json_answer(output ? json::Json(*output) : json::Json(nullptr));
}

}  // namespace hub
