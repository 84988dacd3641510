/*
 * Starts the application. Plugins are added in this order: single-instance, link opener,
 * deep-link. The command dispatcher and the URL-scheme set-up step are registered as well. The
 * application context is built on a thread with its own stack size, and the host is built from the
 * recorded arguments. Any failure before the event loop is fatal, and the host's run never
 * returns.
 */
#include "lib/run.hpp"

#include <memory>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "host/host.hpp"
#include "lib/fatal.hpp"
#include "lib/process_arguments.hpp"
#include "lib/second_instance.hpp"
#include "lib/stack_thread.hpp"
#include "lib/url_scheme.hpp"
#include "plugins/deep_link.hpp"
#include "plugins/link_opener.hpp"
#include "plugins/single_instance.hpp"

namespace hub::shell {

void run() {
    // The host keeps its plugins until the process ends, so the guard's callback may hold
    // the deep-link handler.
    auto deep_links = std::make_unique<DeepLinkPlugin>();
    DeepLinkPlugin* links = deep_links.get();

    HostBuilder builder;
    // Plugins initialise in the order they are added, so the single-instance plugin initialises
    // before the other two.
    builder.add_plugin(std::make_unique<SingleInstancePlugin>(
        [links](HostApp& app, std::vector<std::string> arguments, std::string working_directory) {
            on_second_instance(app, *links, std::move(arguments), std::move(working_directory));
        }));
    builder.add_plugin(std::make_unique<LinkOpenerPlugin>());
    builder.add_plugin(std::move(deep_links));
    builder.command_handler(dispatch_command);
    builder.setup(register_url_scheme);

    // The context is computed on a separate thread with a kContextThreadStack-sized stack, and its
    // result is returned here.
    auto context = compute_on_thread_with_stack<AppContext>(kContextThreadStack, [] {
        return build_app_context(embedded_ui_files());
    });
    if (!context) fatal(context.error());

    auto host = builder.build(std::move(*context), process_arguments());
    if (!host) fatal("failed to run the application: " + host.error());
    (*host)->run();
}

}  // namespace hub::shell
