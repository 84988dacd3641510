#include "plugins/single_instance_plugin.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/host_app.hpp"

namespace hub::shell {

Status SingleInstancePlugin::initialise(HostApp& app, PluginRegistrar&) {
    auto acquired = platform::SingleInstanceGuard::acquire(app.context().config.identifier,
                                                           platform::this_launch(app.arguments()));
    switch (acquired.outcome) {
    case platform::SingleInstanceGuard::Outcome::handed_over:
        // The running instance has this launch; nothing of this process has been shown.
        std::fflush(nullptr);
        std::_Exit(0);
    case platform::SingleInstanceGuard::Outcome::unguarded:
        return {};
    case platform::SingleInstanceGuard::Outcome::first:
        break;
    }
    guard_ = std::move(acquired.guard);
    guard_->receive([this, &app](platform::HandOver launch) {
        callback_(app, std::move(launch.arguments), std::move(launch.working_directory));
    }, app.run_on_main_thread());
    return {};
}

void SingleInstancePlugin::on_exit(HostApp&) { guard_.reset(); }

}  // namespace hub::shell
