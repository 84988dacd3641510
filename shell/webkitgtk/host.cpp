#include "webkitgtk/host.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "core/main_thread.hpp"
#include "webkitgtk/main_loop.hpp"
#include "webkitgtk/gobject_ptr.hpp"
#include "webkitgtk/script_message.hpp"
#include "webkitgtk/web_context.hpp"
#include "webkitgtk/web_window.hpp"

namespace hub::shell {

Result<std::unique_ptr<Host>> Host::build(HostParts parts) {
    mark_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    parts.core.run_on_main_thread = run_on_main_loop;
    parts.core.channel = invoke_channel_expression();
    std::unique_ptr<Host> host(new Host(std::move(parts.core), parts.automation));
    auto initialised = host->initialise(std::move(parts.plugins));
    if (!initialised) return initialised.failure();
    return host;
}

struct Host::Windows {
    GObjectPtr<WebKitWebContext> web_context;
    std::vector<std::unique_ptr<WebWindow>> open;
};

Host::Host(HostCoreSetup setup, bool automation)
    : core_(std::move(setup)), automation_(automation), windows_(std::make_unique<Windows>()) {
    core_.app().set_window_presenter([windows = windows_.get()](std::string_view label) {
        for (const auto& window : windows->open) {
            if (window->label() == label) window->present();
        }
    });
}

Host::~Host() = default;

Status Host::initialise(std::vector<std::unique_ptr<Plugin>> plugins) {
    const AppContext& context = core_.app().context();
    windows_->web_context = make_web_context(context);
    if (automation_) {
        // The driver drives the window already open.
        allow_automation(windows_->web_context.get(), context.identity, [windows = windows_.get()]() -> WebKitWebView* {
            return windows->open.empty() ? nullptr : windows->open.front()->view();
        });
    }
    return core_.initialise(std::move(plugins));
}

void Host::run() {
    g_idle_add_full(G_PRIORITY_HIGH, +[](gpointer self) {
        auto* host = static_cast<Host*>(self);
        host->core_.ready([host](const WindowSettings& settings) { host->open_window(settings); });
        return G_SOURCE_REMOVE;
    }, this, nullptr);
    gtk_main();
    // Tasks may still be running: leave without destroying anything they might use.
    std::fflush(nullptr);
    std::_Exit(0);
}

void Host::open_window(const WindowSettings& settings) {
    WebWindow::Events events{
        [this](WebWindow& window, std::string_view message, std::unique_ptr<PageReply> reply) {
            core_.page_message(window.label(), window.page_is_local(), message, std::move(reply));
        },
        [this](WebWindow& window) { core_.page_committed(window.label()); },
        [this](WebWindow& window, std::string_view how) { core_.page_process_ended(window.label(), how); },
        [this](WebWindow& window) { window_destroyed(window.label()); },
    };
    const AppContext& context = core_.app().context();
    const WebWindow::Setup setup{windows_->web_context.get(), settings, context.default_window_icon, core_.page_scripts(),
                                 automation_};
    auto window = std::make_unique<WebWindow>(setup, std::move(events));
    WebWindow* raw = window.get();
    core_.window_opened(settings.label, [raw](std::string batch_json, std::function<void()> done) {
        raw->deliver_batch(batch_json, std::move(done));
    });
    windows_->open.push_back(std::move(window));
}

void Host::window_destroyed(std::string label) {
    auto& open = windows_->open;
    std::erase_if(open, [&](const auto& w) { return w->label() == label; });
    core_.window_closed(label, open.empty());
    if (open.empty()) gtk_main_quit();
}

}  // namespace hub::shell
