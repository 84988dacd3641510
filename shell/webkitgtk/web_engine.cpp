// The program's web engine on Linux: GTK 3 with WebKitGTK 4.1.

#include "startup/web_engine.hpp"

#include "base/fatal.hpp"
#include "webkitgtk/host.hpp"

namespace hub::shell {

void run_web_engine(HostParts parts) {
    auto host = Host::build(std::move(parts));
    if (!host) fatal("failed to run the application: " + host.error());
    (*host)->run();
}

}  // namespace hub::shell
