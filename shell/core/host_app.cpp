/*
 * Builds the application state the host shares, with one event hub that uses the same main-thread
 * queue.
 */
#include "core/host_app.hpp"

namespace hub::shell {

HostApp::HostApp(AppContext context, std::vector<std::string> arguments, RunOnMainThread run_on_main_thread)
    : context_(std::move(context)),
      events_(std::make_shared<EventHub>(run_on_main_thread)),
      arguments_(std::move(arguments)),
      run_on_main_thread_(std::move(run_on_main_thread)) {}

}  // namespace hub::shell
