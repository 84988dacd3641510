// The program's web engine on Linux: GTK 3 with WebKitGTK 4.1.

#include "startup/web_engine.hpp"

#include "webkitgtk/host.hpp"

namespace hub::shell {

void run_web_engine(HostParts parts) { build_and_run_host<Host>(std::move(parts)); }

}  // namespace hub::shell
