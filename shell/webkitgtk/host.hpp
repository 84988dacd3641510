#pragma once
// The host on GTK 3 and WebKitGTK 4.1: builds the application from the context, its plugins
// and the command handler, and runs the GTK main loop on the main thread. This header needs
// neither GTK nor WebKit.

#include <memory>
#include <string>
#include <vector>

#include "core/host_core.hpp"
#include "core/plugin.hpp"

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
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the event loop until the last window has closed, then ends the process with 0.
    [[noreturn]] void run();

    HostApp& app() { return core_.app(); }

private:
    friend class HostBuilder;
    struct Windows;  // the web context every window shares, and the open windows
    Host(HostCoreSetup setup, bool automation);

    Status initialise(std::vector<std::unique_ptr<Plugin>> plugins);
    void open_window(const WindowSettings& settings);
    // `label` is a copy: the window that holds it is deleted while the others are searched.
    void window_destroyed(std::string label);

    HostCore core_;
    bool automation_;
    std::unique_ptr<Windows> windows_;
};

}  // namespace hub::shell
