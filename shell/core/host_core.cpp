/*
 * Runs the host side that does not depend on a web engine. The constructor marks the main thread
 * and sets up the app, the router and the bridge script. initialise then registers the built-in
 * and plugin operations, and ready opens the start windows, runs the set-up step and notifies
 * plugins. Each window reports back through the callbacks from events_of. Those reports feed the
 * event hub, the router and the restart limits, and the last window's close ends the event loop.
 */
#include "core/host_core.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/fatal.hpp"
#include "core/bridge_script.hpp"
#include "core/builtin_operations.hpp"
#include "core/main_thread.hpp"

namespace hub::shell {

namespace {

// The page missed these events; say so rather than lose them without a trace.
void report_undelivered(const std::string& label, const std::string& why) {
    // Goes to stderr only; the batch is still counted as done by the caller.
    std::fprintf(stderr, "mirecastle-hub: events for window \"%s\" not delivered: %s\n", label.c_str(), why.c_str());
}

}  // namespace

HostCore::HostCore(HostCoreSetup setup)
    : app_(std::move(setup.context), std::move(setup.arguments), std::move(setup.run_on_main_thread)),
      router_(app_, operations_, std::move(setup.handler), setup.token),
      setup_(std::move(setup.setup)),
      end_event_loop_(std::move(setup.end_event_loop)),
      page_scripts_{bridge_script(setup.channel, setup.token)} {
    // on_main_thread compares against this thread, so the thread that constructs the core is the
    // only one treated as main.
    mark_main_thread();
    // Capturing this holds because copying is deleted and app_ is a member, so it ends with the
    // core.
    app_.set_window_presenter([this](std::string_view label) { present(label); });
}

void HostCore::add_page_script(std::string source) { page_scripts_.push_back(std::move(source)); }

void HostCore::add_operation(std::string name, HostOperation operation) {
    operations_.add(std::move(name), std::move(operation));
}

Status HostCore::initialise(std::vector<std::unique_ptr<Plugin>> plugins) {
    // Built-ins go in first, and OperationTable::add replaces on the same name, so a plugin
    // operation with a built-in's name wins.
    add_event_operations(operations_, app_.events());
    add_app_operations(operations_, app_.context());
    for (auto& plugin : plugins) {
        auto status = plugin->initialise(app_, *this);
        // The first failing plugin stops the loop; earlier plugins stay in plugins_, while the
        // failing one and those after it are dropped.
        if (!status) return fail("plugin " + std::string(plugin->name()) + ": " + status.error());
        plugins_.push_back(std::move(plugin));
    }
    return {};
}

void HostCore::ready(const MakeWindow& make_window) {
    for (const auto& settings : app_.context().config.windows) {
        if (settings.create_at_start) open_window(settings, make_window);
    }
    // Runs only after every start window exists, and before any plugin's on_ready.
    auto set_up = setup_(app_);
    if (!set_up) fatal("the set-up step failed: " + set_up.error());
    for (auto& plugin : plugins_) plugin->on_ready(app_);
}

void HostCore::open_window(const WindowSettings& settings, const MakeWindow& make) {
    auto made = make(settings, events_of(settings.label));
    if (!made) fatal("the window could not be set up: " + made.error());
    // The raw pointer stays valid for the sender because windows_ never erases an entry, even
    // after the window closes.
    EngineWindow* window = made->get();
    windows_.push_back({settings.label, std::move(*made)});
    // A batch reaches the page as one script of the bridge's; the next waits for its end.
    app_.events().attach_window(settings.label, [window, label = settings.label](std::string batch_json,
                                                                                  std::function<void()> done) {
        // done runs on failure too, so the hub can send the next batch whatever happened to this
        // one.
        auto end = [label, done = std::move(done)](std::optional<std::string> failure) {
            if (failure) report_undelivered(label, *failure);
            done();
        };
        window->run_script(deliver_script(batch_json), std::move(end));
    });
}

WindowEvents HostCore::events_of(const std::string& label) {
    return WindowEvents{
        [this, label](std::string_view message, bool page_is_local, std::unique_ptr<PageReply> reply) {
            router_.route(label, page_is_local, message, std::move(reply));
        },
        [this, label] { app_.events().reset_window(label); },
        [this, label](std::string_view how) { page_process_ended(label, how); },
        [this, label] { window_closed(label); },
    };
}

void HostCore::present(std::string_view label) {
    for (auto& window : windows_) {
        if (window.open && window.label == label) window.engine->present();
    }
}

void HostCore::page_process_ended(std::string_view label, std::string_view how) {
    app_.events().reset_window(label);
    // The limit is created on the first loss for a label.
    auto limit = page_restarts_.find(label);
    if (limit == page_restarts_.end()) limit = page_restarts_.emplace(std::string(label), RestartLimit()).first;
    // With losses at 0 s and 20 s the deque holds 2 and restarting is allowed; a third at 40 s
    // makes 3, so the process ends. At 70 s instead, the 0 s loss drops out and the count is 2.
    if (!limit->second.may_restart(RestartLimit::Clock::now())) {
        fatal("the page of window \"" + std::string(label) + "\" lost its web process " +
              std::to_string(RestartLimit::kLosses) + " times within a minute (the last one " + std::string(how) +
              "): not loading it again");
    }
}

void HostCore::window_closed(std::string_view label) {
    const auto closing =
        std::find_if(windows_.begin(), windows_.end(), [&](const WindowEntry& w) { return w.open && w.label == label; });
    // A second close report for the same label finds no open entry and is ignored.
    if (closing == windows_.end()) return;
    closing->open = false;
    app_.events().detach_window(label);
    // A later window with the same label starts with no losses counted.
    if (auto limit = page_restarts_.find(label); limit != page_restarts_.end()) page_restarts_.erase(limit);
    if (std::any_of(windows_.begin(), windows_.end(), [](const WindowEntry& w) { return w.open; })) return;
    // Plugins see the exit event before the loop is asked to end.
    for (auto& plugin : plugins_) plugin->on_exit(app_);
    end_event_loop_();
}

void HostCore::exit_after_event_loop() {
    // _Exit skips stream flushing and destructors, so buffered output is flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace hub::shell
