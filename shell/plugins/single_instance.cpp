/*
 * Decides at start-up whether this process runs on: the guard is acquired under the configured
 * identifier with this launch's hand-over. A launch another instance took exits with 0 at once,
 * and an unguarded launch runs without a guard. The first instance keeps the guard and has each
 * later launch reach the callback through the GLib main loop.
 */
#include "plugins/single_instance.hpp"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

#include "host/host_app.hpp"

namespace hub::shell {

namespace {

// Queues `task` on the main loop; safe from any thread.
void post_to_main_loop(std::function<void()> task) {
    // The heap copy of the task belongs to the idle source: returning G_SOURCE_REMOVE makes it run
    // once, and the destroy notify then deletes the copy.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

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
    }, post_to_main_loop);
    return {};
}

void SingleInstancePlugin::on_exit(HostApp&) { guard_.reset(); }

}  // namespace hub::shell
