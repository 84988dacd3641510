#pragma once
// The application as the host runs it: context, events and arguments, shared with the
// plugins, the set-up step and the host operations.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "host/event_hub.hpp"

namespace hub::shell {

class HostApp {
public:
    HostApp(AppContext context, std::vector<std::string> arguments);

    const AppContext& context() const { return context_; }
    // The handle through which commands and plugins emit events, from any thread.
    AppHandle handle() const { return events_; }
    EventHub& events() { return *events_; }
    std::shared_ptr<EventHub> shared_events() const { return events_; }
    // The launch's arguments, program path first, without the host's own flags.
    const std::vector<std::string>& arguments() const { return arguments_; }

    // Main thread: brings the window with this label to the front, if it exists.
    void present_window(std::string_view label) const {
        if (presenter_) presenter_(label);
    }
    void set_window_presenter(std::function<void(std::string_view)> presenter) { presenter_ = std::move(presenter); }

private:
    AppContext context_;
    std::shared_ptr<EventHub> events_;
    std::vector<std::string> arguments_;
    std::function<void(std::string_view)> presenter_;
};

}  // namespace hub::shell
