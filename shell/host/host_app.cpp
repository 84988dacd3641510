/*
 * Builds the application state around a new event hub, shared with plugins and commands through
 * handles.
 */
#include "host/host_app.hpp"

namespace hub::shell {

HostApp::HostApp(AppContext context, std::vector<std::string> arguments)
    : context_(std::move(context)), events_(std::make_shared<EventHub>()), arguments_(std::move(arguments)) {}

}  // namespace hub::shell
