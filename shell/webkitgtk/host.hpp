#pragma once
// The host on GTK 3 and WebKitGTK 4.1: builds the application from the context, its plugins
// and the command handler, and runs the GTK main loop on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "core/host_core.hpp"
#include "core/plugin.hpp"
#include "webkitgtk/gobject_ptr.hpp"
#include "webkitgtk/web_window.hpp"

namespace hub::shell {

class Host;

class HostBuilder {
public:
    // Host defaults: a command handler that handles nothing and a set-up step that does
    // nothing.
    HostBuilder();

    // Plugins are initialised in the order they are added.
    HostBuilder& add_plugin(std::unique_ptr<Plugin> plugin);
    HostBuilder& command_handler(CommandHandler handler);
    HostBuilder& setup(SetupStep step);

    // Opens the display, creates the built-in operation groups (events, application) and
    // initialises the plugins. `arguments` is the launch's, program path first.
    Result<std::unique_ptr<Host>> build(AppContext context, std::vector<std::string> arguments);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandHandler handler_;
    SetupStep setup_;
};

class Host final {
public:
    // Runs the event loop until the last window has closed, then ends the process with 0.
    [[noreturn]] void run();

    HostApp& app() { return core_.app(); }

private:
    friend class HostBuilder;
    Host(HostCoreSetup setup, bool automation);

    Status initialise(std::vector<std::unique_ptr<Plugin>> plugins);
    void open_window(const WindowSettings& settings);
    // `label` is a copy: the window that holds it is deleted while the others are searched.
    void window_destroyed(std::string label);
    WebKitWebView* automation_view();

    HostCore core_;
    bool automation_;
    GObjectPtr<WebKitWebContext> web_context_;
    std::vector<std::unique_ptr<WebWindow>> windows_;
};

}  // namespace hub::shell
