/*
 * Binds HostCore to GTK and WebKitGTK. build opens the display, supplies the core with main-thread
 * dispatch and loop quitting, then constructs the host. initialise creates one WebKit context
 * shared by every window, optionally opens it to automation, and only then initialises the core
 * and plugins. run queues a one-shot idle callback that tells the core it is ready and hands it
 * open_window as the way to create windows. It then blocks in gtk_main until the loop quits.
 */
#include "webkitgtk/host.hpp"

#include <gtk/gtk.h>

#include "webkitgtk/gobject_ptr.hpp"
#include "webkitgtk/main_loop.hpp"
#include "webkitgtk/script_message.hpp"
#include "webkitgtk/web_context.hpp"
#include "webkitgtk/web_window.hpp"

namespace hub::shell {

Result<std::unique_ptr<Host>> Host::build(HostParts parts) {
    // gtk_init_check returns false, rather than aborting, when no display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    parts.core.run_on_main_thread = run_on_main_loop;
    parts.core.end_event_loop = gtk_main_quit;
    parts.core.channel = invoke_channel_expression();
    // The constructor is private, so the host is created with new rather than make_unique.
    std::unique_ptr<Host> host(new Host(std::move(parts.core), parts.automation));
    auto initialised = host->initialise(std::move(parts.plugins));
    // On failure the partly built host is destroyed as `host` goes out of scope.
    if (!initialised) return initialised.failure();
    return host;
}

struct Host::WebContext {
    GObjectPtr<WebKitWebContext> context;
};

Host::Host(HostCoreSetup setup, bool automation)
    : core_(std::move(setup)), automation_(automation), web_context_(std::make_unique<WebContext>()) {}

Host::~Host() = default;

Status Host::initialise(std::vector<std::unique_ptr<Plugin>> plugins) {
    const AppContext& context = core_.app().context();
    web_context_->context = make_web_context(context);
    if (automation_) {
        // The driver drives the window already open.
        allow_automation(web_context_->context.get(), context.identity, [this]() -> WebKitWebView* {
            const auto open = core_.open_windows<WebWindow>();
            return open.empty() ? nullptr : open.front()->view();
        });
    }
    return core_.initialise(std::move(plugins));
}

void Host::run() {
    // The callback runs only once gtk_main dispatches, so ready() happens inside the loop. Unary +
    // turns the captureless lambda into the plain function pointer GSourceFunc needs, and
    // G_SOURCE_REMOVE makes it run once.
    g_idle_add_full(G_PRIORITY_HIGH, +[](gpointer self) {
        auto* host = static_cast<Host*>(self);
        host->core_.ready([host](const WindowSettings& settings, WindowEvents events) {
            return host->open_window(settings, std::move(events));
        });
        return G_SOURCE_REMOVE;
    }, this, nullptr);
    gtk_main();
    HostCore::exit_after_event_loop();
}

Result<std::unique_ptr<EngineWindow>> Host::open_window(const WindowSettings& settings, WindowEvents events) {
    const AppContext& context = core_.app().context();
    // Each window gets the shared context, the core's page scripts and the automation flag.
    const WebWindow::Setup setup{web_context_->context.get(), settings, context.default_window_icon,
                                 core_.page_scripts(), automation_};
    return std::unique_ptr<EngineWindow>(std::make_unique<WebWindow>(setup, std::move(events)));
}

}  // namespace hub::shell
