#pragma once
// What the web engine the program is built with gives the shared start-up. Each engine
// folder (webkitgtk/, webview2/) defines these once.

#include <source_location>
#include <string>
#include <utility>

#include "base/fatal.hpp"
#include "contract/command_call.hpp"
#include "startup/host_builder.hpp"

namespace hub::shell {

// Builds the host from `parts` on the main thread and runs its event loop until the last
// window has closed; the process then exits with 0. A host that cannot be built is fatal.
[[noreturn]] void run_web_engine(HostParts parts);

// How run_web_engine ends in every engine: `Host::build(parts)` gives the engine's host, or a
// failure that ends the process on the fatal run-failure message (reported at the engine's
// call); the host's run() then does not return.
template <typename Host>
[[noreturn]] void build_and_run_host(HostParts parts, std::source_location where = std::source_location::current()) {
    auto host = Host::build(std::move(parts));
    if (!host) fatal("failed to run the application: " + host.error(), where);
    (*host)->run();
}

// Opens an address the link-opening plugin accepted with the system's default handler and
// answers the call.
void open_with_default_handler(const std::string& url, Responder responder);

}  // namespace hub::shell
