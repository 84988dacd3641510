#pragma once
// The application as the host runs it: context, events and arguments, shared with the
// plugins, the set-up step and the host operations.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "core/event_hub.hpp"
#include "core/main_thread.hpp"

namespace hub::shell {

class HostApp {
public:
    HostApp(AppContext context, std::vector<std::string> arguments, RunOnMainThread run_on_main_thread);

    const AppContext& context() const { return context_; }
    EventHub& events() { return *events_; }
    std::shared_ptr<EventHub> shared_events() const { return events_; }
    // The launch's arguments, program path first, without the host's own flags.
    const std::vector<std::string>& arguments() const { return arguments_; }
    // Queues work for the main thread, from any thread.
    const RunOnMainThread& run_on_main_thread() const { return run_on_main_thread_; }

    // Main thread: brings the window with this label to the front, if it exists.
    void present_window(std::string_view label) const {
        if (presenter_) presenter_(label);
    }
    void set_window_presenter(std::function<void(std::string_view)> presenter) { presenter_ = std::move(presenter); }

private:
    AppContext context_;
    std::shared_ptr<EventHub> events_;
    std::vector<std::string> arguments_;
    RunOnMainThread run_on_main_thread_;
    std::function<void(std::string_view)> presenter_;
};

}  // namespace hub::shell
