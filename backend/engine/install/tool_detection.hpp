#pragma once
// Whether a catalogue tool is already installed, told by its detection command.

#include <optional>
#include <string>
#include <string_view>

namespace hub {

// The detection command of the tool with this exact id; nullopt when there is no such tool
// or it has none, and then nothing is run.
std::optional<std::string> detection_command_of(std::string_view tool_id);

// The detection command's standard output trimmed of White_Space at both ends; nullopt
// when there is nothing to run, the run fails, or nothing but white space was printed.
std::optional<std::string> detect_installed(std::string_view tool_id);

}  // namespace hub
