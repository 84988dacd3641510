#include "core/host_core.hpp"

#include "core/bridge_script.hpp"
#include "core/builtin_operations.hpp"
#include "base/fatal.hpp"

namespace hub::shell {

HostCore::HostCore(HostCoreSetup setup)
    : app_(std::move(setup.context), std::move(setup.arguments), std::move(setup.run_on_main_thread)),
      router_(app_, operations_, std::move(setup.handler), setup.token),
      setup_(std::move(setup.setup)),
      page_scripts_{bridge_script(setup.channel, setup.token)} {}

void HostCore::add_page_script(std::string source) { page_scripts_.push_back(std::move(source)); }

void HostCore::add_operation(std::string name, HostOperation operation) {
    operations_.add(std::move(name), std::move(operation));
}

Status HostCore::initialise(std::vector<std::unique_ptr<Plugin>> plugins) {
    add_event_operations(operations_, app_.events());
    add_app_operations(operations_, app_.context());
    for (auto& plugin : plugins) {
        auto status = plugin->initialise(app_, *this);
        if (!status) return fail("plugin " + std::string(plugin->name()) + ": " + status.error());
        plugins_.push_back(std::move(plugin));
    }
    return {};
}

void HostCore::ready(const std::function<void(const WindowSettings&)>& open_window) {
    for (const auto& settings : app_.context().config.windows) {
        if (settings.create_at_start) open_window(settings);
    }
    auto set_up = setup_(app_);
    if (!set_up) fatal("the set-up step failed: " + set_up.error());
    for (auto& plugin : plugins_) plugin->on_ready(app_);
}

void HostCore::window_opened(std::string label, EventHub::BatchSender sender) {
    app_.events().attach_window(std::move(label), std::move(sender));
}

void HostCore::page_message(const std::string& label, bool page_is_local, std::string_view message,
                            std::unique_ptr<PageReply> reply) {
    router_.route(label, page_is_local, message, std::move(reply));
}

void HostCore::page_committed(std::string_view label) { app_.events().reset_window(label); }

void HostCore::page_process_ended(std::string_view label, std::string_view how) {
    app_.events().reset_window(label);
    auto limit = page_restarts_.find(label);
    if (limit == page_restarts_.end()) limit = page_restarts_.emplace(std::string(label), RestartLimit()).first;
    if (!limit->second.may_restart(RestartLimit::Clock::now())) {
        fatal("the page of window \"" + std::string(label) + "\" lost its web process " +
              std::to_string(RestartLimit::kLosses) + " times within a minute (the last one " + std::string(how) +
              "): not loading it again");
    }
}

void HostCore::window_closed(std::string_view label, bool was_last) {
    app_.events().detach_window(label);
    if (auto limit = page_restarts_.find(label); limit != page_restarts_.end()) page_restarts_.erase(limit);
    if (!was_last) return;
    for (auto& plugin : plugins_) plugin->on_exit(app_);
}

}  // namespace hub::shell
