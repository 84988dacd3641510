#pragma once
// What the program hands to the host before it runs, the same for every web engine: the
// plugins in registration order, the command handler, the set-up step, the context and the
// launch's arguments. The web engine adds its own part (the page's message channel, the
// way onto its main loop and the loop's end) when it builds the host from these.

#include <memory>
#include <string>
#include <vector>

#include "core/host_core.hpp"
#include "core/plugin.hpp"

namespace hub::shell {

struct HostParts {
    // Complete but for `run_on_main_thread`, `end_event_loop` and `channel`, which the
    // engine fills in.
    HostCoreSetup core;
    std::vector<std::unique_ptr<Plugin>> plugins;
    // The launch asked to be driven by a test driver (the "--automation" flag, taken off
    // the arguments the program sees).
    bool automation = false;
};

class HostBuilder {
public:
    // Host defaults: a command handler that handles nothing and a set-up step that does
    // nothing.
    HostBuilder();

    // Plugins are initialised in the order they are added.
    HostBuilder& add_plugin(std::unique_ptr<Plugin> plugin);
    HostBuilder& command_handler(CommandHandler handler);
    HostBuilder& setup(SetupStep step);

    // `arguments` is the launch's, program path first. Makes the token the page's calls
    // carry, which no page but ours can know.
    HostParts finish(AppContext context, std::vector<std::string> arguments);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandHandler handler_;
    SetupStep setup_;
};

}  // namespace hub::shell
