#pragma once
// The application as the host runs it: context, events and arguments, shared with the
// plugins, the set-up step and the host operations.

#include <memory>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "core/event_hub.hpp"
#include "core/main_thread.hpp"

namespace hub::shell {

class HostApp {
public:
    HostApp(AppContext context, std::vector<std::string> arguments, RunOnMainThread run_on_main_thread);

    const AppContext& context() const { return context_; }
    // The handle through which commands and plugins emit events, from any thread.
    AppHandle handle() const { return events_; }
    EventHub& events() { return *events_; }
    std::shared_ptr<EventHub> shared_events() const { return events_; }
    // The launch's arguments, program path first, without the host's own flags.
    const std::vector<std::string>& arguments() const { return arguments_; }

private:
    AppContext context_;
    std::shared_ptr<EventHub> events_;
    std::vector<std::string> arguments_;
};

}  // namespace hub::shell
