#pragma once
// What the web engine the program is built with gives the shared start-up. Each engine
// folder (webkitgtk/, webview2/) defines these once.

#include <string>

#include "contract/command_call.hpp"
#include "startup/host_builder.hpp"

namespace hub::shell {

// Builds the host from `parts` on the main thread and runs its event loop until the last
// window has closed; the process then exits with 0. A host that cannot be built is fatal.
[[noreturn]] void run_web_engine(HostParts parts);

// Opens an address the link-opening plugin accepted with the system's default handler and
// answers the call.
void open_with_default_handler(const std::string& url, Responder responder);

}  // namespace hub::shell
