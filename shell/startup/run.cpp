/*
 * Assembles the program's host: three plugins, the command dispatcher and the URL-scheme set-up go
 * into a builder. The context is built on its large-stack thread, and the web engine takes the
 * finished parts.
 */
#include "startup/run.hpp"

#include <memory>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "plugins/deep_link.hpp"
#include "plugins/link_opener.hpp"
#include "plugins/single_instance_plugin.hpp"
#include "startup/context_thread.hpp"
#include "startup/process_arguments.hpp"
#include "startup/second_instance.hpp"
#include "startup/url_scheme_setup.hpp"
#include "startup/web_engine.hpp"

namespace hub::shell {

void run() {
    // The host keeps its plugins until the process ends, so the guard's callback may hold
    // the deep-link handler.
    auto deep_links = std::make_unique<DeepLinkPlugin>();
    // The raw pointer is taken before the plugin moves into the builder; the callback uses it
    // afterwards.
    DeepLinkPlugin* links = deep_links.get();

    HostBuilder builder;
    // Added first so it is initialised first, letting a later launch end before any other plugin
    // starts.
    builder.add_plugin(std::make_unique<SingleInstancePlugin>(
        [links](HostApp& app, std::vector<std::string> arguments, std::string working_directory) {
            on_second_instance(app, *links, std::move(arguments), std::move(working_directory));
        }));
    builder.add_plugin(std::make_unique<LinkOpenerPlugin>(open_with_default_handler));
    builder.add_plugin(std::move(deep_links));
    builder.command_handler(dispatch_command);
    builder.setup(register_url_scheme);

    auto context = build_on_context_thread<AppContext>([] { return build_app_context(embedded_ui_files()); });
    run_web_engine(builder.finish(std::move(context), process_arguments()));
}

}  // namespace hub::shell
