/*
 * Builds and runs the desktop host on the GTK main thread. HostBuilder gathers plugins, a command
 * handler and a set-up step, and makes a random bridge token for each launch. build starts GTK,
 * removes the automation flag, constructs the Host and initialises the plugins in order. run
 * queues on_ready and enters the GTK loop; on_ready opens the start windows, runs the set-up step
 * and tells the plugins. Each window hands its invoke messages to the router, and when the last
 * window is destroyed the plugins get on_exit and the loop quits.
 */
#include "host/host.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/bridge_script.hpp"
#include "host/builtin_operations.hpp"
#include "host/main_thread.hpp"
#include "host/web_context.hpp"
#include "lib/fatal.hpp"
#include "platform/random_bytes.hpp"

namespace hub::shell {

namespace {

constexpr std::string_view kAutomationFlag = "--automation";

// Turns 16 random bytes into 32 lowercase hex characters, high nibble first, so the byte 0x3c
// becomes "3c".
std::string random_token() {
    unsigned char bytes[16] = {};
    if (platform::fill_random_bytes(bytes, sizeof bytes)) fatal("no random bytes for the bridge token");
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

}  // namespace

// This default handler returns false for every command, so route treats each application command
// as unhandled.
HostBuilder::HostBuilder() : handler_([](CommandCall call) {
    call.responder.abandon();
    return false;
}), setup_([](HostApp&) { return Status{}; }), token_(random_token()) {}

HostBuilder& HostBuilder::add_plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

HostBuilder& HostBuilder::command_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

HostBuilder& HostBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

// The main thread is marked first, because responders compare the current thread against it. Only
// the first "--automation" is removed, so {"app", "--automation", "x"} becomes {"app", "x"} with
// automation on. A display failure comes back as a Result failure rather than ending the process.
Result<std::unique_ptr<Host>> HostBuilder::build(AppContext context, std::vector<std::string> arguments) {
    mark_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    const auto flag = std::find(arguments.begin(), arguments.end(), kAutomationFlag);
    const bool automation = flag != arguments.end();
    if (automation) arguments.erase(flag);
    // A plain new is used because Host's constructor is private: HostBuilder, as a friend, may
    // call it, but std::make_unique may not.
    std::unique_ptr<Host> host(new Host(std::move(context), std::move(arguments), automation, token_,
                                        std::move(handler_), std::move(setup_)));
    auto initialised = host->initialise(std::move(plugins_));
    if (!initialised) return initialised.failure();
    return host;
}

// router_ keeps a reference to operations_, which is declared and built before it. The bridge
// script is the first page script, so scripts that plugins add later come after it.
Host::Host(AppContext context, std::vector<std::string> arguments, bool automation, std::string token,
           CommandHandler handler, SetupStep setup)
    : app_(std::move(context), std::move(arguments)),
      automation_(automation),
      router_(app_, operations_, std::move(handler), token),
      setup_(std::move(setup)),
      page_scripts_{bridge_script(token)} {
    // Every window whose label matches is presented, not just the first one.
    app_.set_window_presenter([this](std::string_view label) {
        for (const auto& window : windows_) {
            if (window->label() == label) gtk_window_present(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(window->view()))));
        }
    });
}

void Host::add_page_script(std::string source) { page_scripts_.push_back(std::move(source)); }

void Host::add_operation(std::string name, HostOperation operation) { operations_.add(std::move(name), std::move(operation)); }

// The web context exists before any plugin initialises. The built-in event and application
// operations are added before the plugins' operations.
Status Host::initialise(std::vector<std::unique_ptr<Plugin>> plugins) {
    web_context_ = make_web_context(app_.context());
    if (automation_) allow_automation(web_context_.get(), app_.context().identity, [this] { return automation_view(); });

    add_event_operations(operations_, app_.events());
    add_app_operations(operations_, app_.context());

    for (auto& plugin : plugins) {
        auto status = plugin->initialise(app_, *this);
        // Initialisation stops at the first plugin that fails. That plugin and every one after it
        // are never moved into plugins_.
        if (!status) return fail("plugin " + std::string(plugin->name()) + ": " + status.error());
        plugins_.push_back(std::move(plugin));
    }
    return {};
}

void Host::run() {
    // The unary plus turns the captureless lambda into the plain function pointer GLib expects.
    // The high-priority idle source runs on_ready once, after gtk_main has started.
    g_idle_add_full(G_PRIORITY_HIGH, +[](gpointer self) {
        static_cast<Host*>(self)->on_ready();
        return G_SOURCE_REMOVE;
    }, this, nullptr);
    gtk_main();
    // Tasks may still be running: leave without destroying anything they might use.
    std::fflush(nullptr);
    std::_Exit(0);
}

void Host::on_ready() {
    for (const auto& settings : app_.context().config.windows) {
        if (settings.create_at_start) open_window(settings);
    }
    // The set-up step runs after the start windows exist. A failure is fatal because run cannot
    // return.
    auto set_up = setup_(app_);
    if (!set_up) fatal("the set-up step failed: " + set_up.error());
    for (auto& plugin : plugins_) plugin->on_ready(app_);
}

// The script runner captures a raw pointer to the window. window_destroyed detaches that runner
// before the window is erased, so the pointer is never used after the window is gone.
void Host::open_window(const WindowSettings& settings) {
    WebWindow::Events events{
        [this](WebWindow& window, JSCValue* message, ScriptReplyPtr reply) {
            router_.route(window.label(), window.page_is_local(), message, std::move(reply));
        },
        [this](WebWindow& window) { app_.events().reset_window(window.label()); },
        [this](WebWindow& window) { window_destroyed(window.label()); },
    };
    const WebWindow::Setup setup{web_context_.get(), settings, app_.context().default_window_icon, page_scripts_, automation_};
    auto window = std::make_unique<WebWindow>(setup, std::move(events));
    WebWindow* raw = window.get();
    app_.events().attach_window(settings.label, [raw](std::string script, std::function<void()> done) {
        raw->run_script(script, std::move(done));
    });
    windows_.push_back(std::move(window));
}

void Host::window_destroyed(std::string label) {
    // Detaching comes before the erase, so no event can reach the window while it is being
    // deleted.
    app_.events().detach_window(label);
    std::erase_if(windows_, [&](const auto& w) { return w->label() == label; });
    // Plugins get on_exit and the loop quits only when no window is left.
    if (!windows_.empty()) return;
    for (auto& plugin : plugins_) plugin->on_exit(app_);
    gtk_main_quit();
}

WebKitWebView* Host::automation_view() {
    // The first window that is still open serves automation, or null when there are no windows.
    return windows_.empty() ? nullptr : windows_.front()->view();
}

}  // namespace hub::shell
