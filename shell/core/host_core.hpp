#pragma once
// The host without a web engine: the application, its plugins and host operations, the
// bridge's page scripts and the routing of page messages. A web-engine backend owns one,
// runs the event loop, creates the windows it is asked for and reports what happens to
// them, all on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "core/host_app.hpp"
#include "core/invoke_router.hpp"
#include "core/operation_table.hpp"
#include "core/plugin.hpp"
#include "core/restart_limit.hpp"

namespace hub::shell {

struct HostCoreSetup {
    AppContext context;
    std::vector<std::string> arguments;  // the launch's, program path first, without host flags
    RunOnMainThread run_on_main_thread;
    // The page's message channel as a script expression (see bridge_script) and the token
    // its calls carry.
    std::string channel;
    std::string token;
    CommandHandler handler;
    SetupStep setup;
};

class HostCore final : private PluginRegistrar {
public:
    explicit HostCore(HostCoreSetup setup);
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    HostApp& app() { return app_; }

    // Adds the built-in operation groups, then initialises the plugins in order.
    Status initialise(std::vector<std::unique_ptr<Plugin>> plugins);

    // The scripts for the top frame of every local page: the bridge first.
    const std::vector<std::string>& page_scripts() const { return page_scripts_; }

    // The event loop is ready: opens every window made at start through `open_window`, runs
    // the set-up step (a failure is fatal), then passes the ready event to the plugins.
    void ready(const std::function<void(const WindowSettings&)>& open_window);

    // A window exists; `sender` hands its page the event batches.
    void window_opened(std::string label, EventHub::BatchSender sender);
    // A message from the window's page.
    void page_message(const std::string& label, bool page_is_local, std::string_view message,
                      std::unique_ptr<PageReply> reply);
    // A new page has been committed in the window.
    void page_committed(std::string_view label);
    // The process that ran the window's page has ended (`how` says why): the page is gone,
    // and events find no listener until a new page listens. The backend then loads the page
    // again; the third loss within a minute ends the program with a fatal error instead.
    void page_process_ended(std::string_view label, std::string_view how);
    // The window is gone. After the last one the plugins see the exit event, and the backend
    // ends its event loop.
    void window_closed(std::string_view label, bool was_last);

private:
    void add_page_script(std::string source) override;
    void add_operation(std::string name, HostOperation operation) override;

    HostApp app_;
    OperationTable operations_;
    InvokeRouter router_;
    SetupStep setup_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<std::string> page_scripts_;
    std::map<std::string, RestartLimit, std::less<>> page_restarts_;  // by window label
};

}  // namespace hub::shell
