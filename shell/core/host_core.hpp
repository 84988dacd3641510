#pragma once
// The host without a web engine: the application, its plugins and host operations, the
// bridge's page scripts, the routing of page messages and the windows' bookkeeping (which are
// open, how event batches reach their pages, what a lost page or the last window's end
// means). A web-engine backend owns one, runs the event loop and makes the windows it is
// asked for, which report what happens to them; all on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "core/engine_window.hpp"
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
    // Ends the engine's event loop; called once, when the last window has closed.
    std::function<void()> end_event_loop;
    // The page's message channel as a script expression (see bridge_script) and the token
    // its calls carry.
    std::string channel;
    std::string token;
    CommandHandler handler;
    SetupStep setup;
};

// Makes the engine's window for `settings`, reporting to the core through `events`.
using MakeWindow =
    std::function<Result<std::unique_ptr<EngineWindow>>(const WindowSettings& settings, WindowEvents events)>;

class HostCore final : private PluginRegistrar {
public:
    // The calling thread becomes the main thread.
    explicit HostCore(HostCoreSetup setup);
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    HostApp& app() { return app_; }

    // Adds the built-in operation groups, then initialises the plugins in order.
    Status initialise(std::vector<std::unique_ptr<Plugin>> plugins);

    // The scripts for the top frame of every local page: the bridge first.
    const std::vector<std::string>& page_scripts() const { return page_scripts_; }

    // The event loop is ready: opens every window made at start through `make_window` (one
    // that cannot be made is fatal), runs the set-up step (a failure is fatal), then passes
    // the ready event to the plugins.
    void ready(const MakeWindow& make_window);

    // The windows still open, in the order they were opened, as the engine's own `Window`
    // type.
    template <typename Window>
    std::vector<Window*> open_windows() const {
        std::vector<Window*> open;
        for (const auto& window : windows_) {
            if (auto* engine_window = dynamic_cast<Window*>(window.engine.get()); engine_window && window.open) {
                open.push_back(engine_window);
            }
        }
        return open;
    }

    // Once the event loop has ended: the process exits with 0 at once. Tasks may still be
    // running, so nothing they might use is destroyed.
    [[noreturn]] static void exit_after_event_loop();

private:
    struct WindowEntry {
        std::string label;
        std::unique_ptr<EngineWindow> engine;
        bool open = true;
    };

    void add_page_script(std::string source) override;
    void add_operation(std::string name, HostOperation operation) override;

    void open_window(const WindowSettings& settings, const MakeWindow& make);
    WindowEvents events_of(const std::string& label);
    void present(std::string_view label);
    // The process that ran the window's page has ended: the third loss within a minute ends
    // the program with a fatal error.
    void page_process_ended(std::string_view label, std::string_view how);
    // After the last window the plugins see the exit event and the event loop ends.
    void window_closed(std::string_view label);

    HostApp app_;
    OperationTable operations_;
    InvokeRouter router_;
    SetupStep setup_;
    std::function<void()> end_event_loop_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<std::string> page_scripts_;
    // Every window opened, closed ones too: the engine's callbacks may still come for one
    // that has closed, so each stays until the process ends.
    std::vector<WindowEntry> windows_;
    std::map<std::string, RestartLimit, std::less<>> page_restarts_;  // by window label
};

}  // namespace hub::shell
