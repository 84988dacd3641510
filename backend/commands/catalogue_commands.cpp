#include "commands/command_bodies.hpp"
#include "engine/catalogue.hpp"

namespace hub {

void list_tools_command(CommandCall& call) {
    call.responder.resolve_json_text(tools_json_text(tool_catalogue()));
}

}  // namespace hub
