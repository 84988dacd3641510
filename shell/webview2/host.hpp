#pragma once
// The host on Windows with the Edge web view: builds the application from the parts the
// program hands over and runs the window message loop on the main thread.

#include <memory>
#include <optional>
#include <string>

#include "core/host_core.hpp"
#include "core/restart_limit.hpp"
#include "startup/host_builder.hpp"
#include "webview2/com_ptr.hpp"
#include "webview2/main_thread_queue.hpp"
#include "webview2/runtime_failures.hpp"
#include "webview2/web_view_interfaces.hpp"
#include "webview2/web_view_runtime.hpp"
#include "webview2/web_view_window.hpp"

namespace hub::shell::webview {

class Host final {
public:
    // Creates the main thread's queue and the built-in operation groups and initialises
    // the plugins (a later launch ends in there). Main thread, COM initialised.
    static Result<std::unique_ptr<Host>> build(HostParts parts);

    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Finds and loads the runtime, then runs the message loop until the last window has
    // closed and ends the process with 0. No runtime, or one that cannot start, is fatal.
    [[noreturn]] void run();

private:
    Host(HostCoreSetup setup, MainThreadQueue& queue);

    // The window, and its web view from the environment there is or the one asked for.
    Result<std::unique_ptr<EngineWindow>> open_window(const WindowSettings& settings, WindowEvents events);
    // Asks the runtime for an environment, unless one is on its way.
    void request_environment();
    void environment_ready(ComPtr<ICoreWebView2Environment> environment);
    void creation_failed(WebViewWindow& window, ICoreWebView2Environment* used, HRESULT error, int failures);
    void browser_exited(WebViewWindow& window, ICoreWebView2Environment* used);
    // `used` no longer serves: a new environment is made (once, however many windows it
    // served) and attached to the window.
    void renew_environment(WebViewWindow& window, ICoreWebView2Environment* used);

    HostCore core_;
    MainThreadQueue& queue_;
    std::optional<WebViewRuntime> runtime_;
    std::wstring data_folder_;
    bool environment_requested_ = false;
    ComPtr<ICoreWebView2Environment> environment_;  // null while a new one is on its way
    // The browser process serves every window: its exits are counted here, once each.
    RestartLimit browser_exits_;
};

}  // namespace hub::shell::webview
