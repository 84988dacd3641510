// The program's web engine on Windows: a Win32 window with the Edge web view.

#include "startup/web_engine.hpp"

#include <windows.h>

#include "base/fatal.hpp"
#include "webview2/dpi.hpp"
#include "webview2/fatal_box.hpp"
#include "webview2/hresult_text.hpp"
#include "webview2/host.hpp"

namespace hub::shell {

void run_web_engine(HostParts parts) {
    // No console: from here on a fatal error is also shown on screen.
    webview::show_fatal_errors_in_box(parts.core.context.identity.product_name);
    // The runtime's calls and callbacks all happen on this thread, in its apartment, which
    // lasts as long as the process.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) fatal("COM could not be initialised: " + webview::describe_hresult(com));
    // Before any window is made, the single-instance guard's too.
    webview::become_dpi_aware();

    build_and_run_host<webview::Host>(std::move(parts));
}

}  // namespace hub::shell
