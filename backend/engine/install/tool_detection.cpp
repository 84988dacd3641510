/*
 * Runs a catalogue tool's detection command and returns its trimmed output. An unknown tool, a
 * tool without a detection command, a failed run or blank output gives nullopt.
 */
#include "engine/install/tool_detection.hpp"

#include "common/unicode.hpp"
#include "engine/catalogue/catalogue.hpp"
#include "engine/install/command_runner.hpp"

namespace hub {

std::optional<std::string> detection_command_of(std::string_view tool_id) {
    const auto tool = find_tool(tool_catalogue(), tool_id);
    if (!tool) return std::nullopt;
    return tool->detect_command;
}

std::optional<std::string> detect_installed(std::string_view tool_id) {
    const auto command = detection_command_of(tool_id);
    if (!command) return std::nullopt;
    // Any output counts, whatever the command's exit code.
    const auto output = run_capture(*command);
    if (!output) return std::nullopt;
    const std::string_view trimmed = unicode::trim(*output);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace hub
