#include "lib/run.hpp"

#include <memory>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "webkitgtk/host.hpp"
#include "lib/fatal.hpp"
#include "lib/process_arguments.hpp"
#include "lib/stack_thread.hpp"
#include "plugins/link_opener.hpp"
#include "webkitgtk/link_launcher.hpp"

namespace hub::shell {

void run() {
    HostBuilder builder;
    builder.add_plugin(std::make_unique<LinkOpenerPlugin>(open_with_default_handler));
    builder.command_handler(dispatch_command);

    auto context = compute_on_thread_with_stack<AppContext>(kContextThreadStack, [] {
        return build_app_context(embedded_ui_files());
    });
    if (!context) fatal(context.error());

    auto host = builder.build(std::move(*context), process_arguments());
    if (!host) fatal("failed to run the application: " + host.error());
    (*host)->run();
}

}  // namespace hub::shell
