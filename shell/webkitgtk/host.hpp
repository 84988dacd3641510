#pragma once
// The host on GTK 3 and WebKitGTK 4.1: builds the application from the parts the program
// hands over, and runs the GTK main loop on the main thread. This header needs neither GTK
// nor WebKit.

#include <memory>
#include <vector>

#include "core/host_core.hpp"
#include "core/plugin.hpp"
#include "startup/host_builder.hpp"

namespace hub::shell {

class Host final {
public:
    // Opens the display, creates the built-in operation groups (events, application) and
    // initialises the plugins.
    static Result<std::unique_ptr<Host>> build(HostParts parts);

    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the event loop until the last window has closed, then ends the process with 0.
    [[noreturn]] void run();

    HostApp& app() { return core_.app(); }

private:
    struct WebContext;  // the one every window shares
    Host(HostCoreSetup setup, bool automation);

    Status initialise(std::vector<std::unique_ptr<Plugin>> plugins);
    Result<std::unique_ptr<EngineWindow>> open_window(const WindowSettings& settings, WindowEvents events);

    HostCore core_;
    bool automation_;
    std::unique_ptr<WebContext> web_context_;
};

}  // namespace hub::shell
