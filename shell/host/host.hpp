#pragma once
// The host: builds the application from the context, its plugins and the command handler,
// and runs the window event loop on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "host/gobject_ptr.hpp"
#include "host/host_app.hpp"
#include "host/invoke_router.hpp"
#include "host/operation_table.hpp"
#include "host/plugin.hpp"
#include "host/web_window.hpp"

namespace hub::shell {

class Host;

class HostBuilder {
public:
    // Host defaults: the bridge among the page scripts, a command handler that handles
    // nothing and a set-up step that does nothing.
    HostBuilder();

    // Plugins are initialised in the order they are added.
    HostBuilder& add_plugin(std::unique_ptr<Plugin> plugin);
    HostBuilder& command_handler(CommandHandler handler);
    HostBuilder& setup(SetupStep step);

    // Creates the event loop, the built-in operation groups (events, application) and
    // initialises the plugins. `arguments` is the launch's, program path first.
    Result<std::unique_ptr<Host>> build(AppContext context, std::vector<std::string> arguments);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandHandler handler_;
    SetupStep setup_;
    std::string token_;
};

class Host final : private PluginRegistrar {
public:
    // Runs the event loop until the last window has closed, then ends the process with 0.
    [[noreturn]] void run();

    HostApp& app() { return app_; }

private:
    friend class HostBuilder;
    Host(AppContext context, std::vector<std::string> arguments, bool automation, std::string token,
         CommandHandler handler, SetupStep setup);

    void add_page_script(std::string source) override;
    void add_operation(std::string name, HostOperation operation) override;

    Status initialise(std::vector<std::unique_ptr<Plugin>> plugins);
    void on_ready();
    void open_window(const WindowSettings& settings);
    // `label` is a copy: the window that holds it is deleted while the others are searched.
    void window_destroyed(std::string label);
    WebKitWebView* automation_view();

    HostApp app_;
    bool automation_;
    OperationTable operations_;
    InvokeRouter router_;
    SetupStep setup_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<std::string> page_scripts_;
    GObjectPtr<WebKitWebContext> web_context_;
    std::vector<std::unique_ptr<WebWindow>> windows_;
};

}  // namespace hub::shell
