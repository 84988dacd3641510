/*
 * Answers `list_tools` with the tool catalogue's JSON text and ignores the call's arguments.
 */
#include "commands/command_bodies.hpp"
#include "engine/catalogue/catalogue.hpp"

namespace hub {

CommandOutcome list_tools_command(const CommandCall&) { return JsonAnswer{tools_json_text(tool_catalogue())}; }

}  // namespace hub
