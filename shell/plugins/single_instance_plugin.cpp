#include "plugins/single_instance_plugin.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/host_app.hpp"
#include "plugins/deep_link.hpp"

namespace hub::shell {

namespace {

bool fits(const platform::HandOver& launch) {
    return platform::encode_hand_over(launch).size() <= platform::kMaxHandOverBytes;
}

[[noreturn]] void end_later_launch() {
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

platform::HandOver fitted_hand_over(platform::HandOver launch, const std::vector<std::string>& schemes) {
    if (fits(launch)) return launch;
    // What the running instance acts on comes first: the link, then the working directory.
    std::vector<std::string> kept;
    if (!launch.arguments.empty()) kept.push_back(launch.arguments.front());
    if (auto link = later_launch_link_position(launch.arguments, schemes); link && *link > 0) {
        kept.push_back(launch.arguments[*link]);
    }
    for (; !kept.empty(); kept.pop_back()) {
        for (const auto& directory : {launch.working_directory, std::string()}) {
            platform::HandOver shorter{directory, kept};
            if (fits(shorter)) return shorter;
        }
    }
    return {};
}

Status SingleInstancePlugin::initialise(HostApp& app, PluginRegistrar&) {
    const auto& config = app.context().config;
    auto acquired = platform::SingleInstanceGuard::acquire(
        config.identifier, fitted_hand_over(platform::this_launch(app.arguments()), config.deep_link_schemes));
    switch (acquired.outcome) {
    case platform::SingleInstanceGuard::Outcome::handed_over:
        // The running instance has this launch; nothing of this process has been shown.
        end_later_launch();
    case platform::SingleInstanceGuard::Outcome::unanswered:
        std::fprintf(stderr,
                     "mirecastle-hub: another instance is running but did not answer within %lld s; this launch's "
                     "link was not handed over\n",
                     static_cast<long long>(platform::kHandOverAnswerWait.count()));
        end_later_launch();
    case platform::SingleInstanceGuard::Outcome::turned_away:
        std::fputs("mirecastle-hub: another instance is running and did not take this launch\n", stderr);
        end_later_launch();
    case platform::SingleInstanceGuard::Outcome::unguarded:
        // A launch that cannot be guarded still runs, as the first would.
        if (!acquired.why.empty()) {
            std::fprintf(stderr, "mirecastle-hub: running without the single-instance guard: %s\n",
                         acquired.why.c_str());
        }
        return {};
    case platform::SingleInstanceGuard::Outcome::first:
        break;
    }
    guard_ = std::move(acquired.guard);
    guard_->receive(
        [this, &app](platform::HandOver launch, platform::HandOverTaken taken) {
            callback_(app, std::move(launch.arguments), std::move(launch.working_directory));
            // The next later launch comes once the pages have what this one sent them, so a
            // flood of launches waits in their own processes, not in this one.
            app.events().after_delivered(std::move(taken));
        },
        app.run_on_main_thread());
    return {};
}

void SingleInstancePlugin::on_exit(HostApp&) { guard_.reset(); }

}  // namespace hub::shell
