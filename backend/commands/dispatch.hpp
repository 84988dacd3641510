#pragma once

#include "contract/command_call.hpp"

namespace hub {

// The one door from the page to the backend. True when the name is one of the application's
// commands: the call is then answered exactly once, here or by the task started for it.
// False for an unknown name: the call is dropped unanswered and the host rejects it.
bool dispatch_command(CommandCall call);

}  // namespace hub
