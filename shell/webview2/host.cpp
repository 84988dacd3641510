#include "webview2/host.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/fatal.hpp"
#include "core/main_thread.hpp"
#include "platform/os_error.hpp"
#include "webview2/page_channel.hpp"

namespace hub::shell::webview {

Result<std::unique_ptr<Host>> Host::build(HostParts parts) {
    mark_main_thread();
    MainThreadQueue* queue = MainThreadQueue::create();
    if (!queue) return fail("the main thread's message window: " + platform::describe_last_os_error());
    parts.core.run_on_main_thread = [queue](std::function<void()> work) { queue->post(std::move(work)); };
    parts.core.channel = channel_expression();
    // No test driver drives this engine: the automation flag is taken off and not used.
    std::unique_ptr<Host> host(new Host(std::move(parts.core), *queue));
    auto initialised = host->core_.initialise(std::move(parts.plugins));
    if (!initialised) return initialised.failure();
    return host;
}

Host::Host(HostCoreSetup setup, MainThreadQueue& queue) : core_(std::move(setup)), queue_(queue) {
    core_.app().set_window_presenter([this](std::string_view label) {
        for (const auto& window : windows_) {
            if (window->label() == label) window->present();
        }
    });
}

void Host::run() {
    auto runtime = WebViewRuntime::load();
    if (!runtime) fatal(runtime.error());
    runtime_.emplace(std::move(*runtime));
    auto folder = user_data_folder(core_.app().context().config.identifier);
    if (!folder) fatal("the web view has no data folder: " + folder.error());
    data_folder_ = std::move(*folder);

    queue_.post([this] { core_.ready([this](const WindowSettings& settings) { open_window(settings); }); });
    MSG message;
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break;
        if (got == -1) fatal("the message loop failed: " + platform::describe_last_os_error());
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // Tasks may still be running: leave without destroying anything they might use.
    std::fflush(nullptr);
    std::_Exit(0);
}

void Host::open_window(const WindowSettings& settings) {
    WebViewWindow::Events events{
        [this](WebViewWindow& window, std::string_view message, bool page_is_local, std::unique_ptr<PageReply> reply) {
            core_.page_message(window.label(), page_is_local, message, std::move(reply));
        },
        [this](WebViewWindow& window) { core_.page_committed(window.label()); },
        [this](WebViewWindow& window) { window_destroyed(window); },
    };
    const AppContext& context = core_.app().context();
    const WebViewWindow::Setup setup{settings, context.default_window_icon, core_.page_scripts(), *context.ui_files,
                                     core_.app().run_on_main_thread()};
    auto window = WebViewWindow::create(setup, std::move(events));
    if (!window) fatal("the window could not be set up: " + window.error());
    WebViewWindow* raw = window->get();
    core_.window_opened(settings.label, [raw](std::string batch_json, std::function<void()> done) {
        raw->deliver_batch(batch_json, std::move(done));
    });
    windows_.push_back(std::move(*window));

    if (environment_) return raw->attach(environment_);
    if (environment_requested_) return;
    environment_requested_ = true;
    runtime_->create_environment(data_folder_, [this](ComPtr<ICoreWebView2Environment> environment) {
        environment_ready(std::move(environment));
    });
}

void Host::environment_ready(ComPtr<ICoreWebView2Environment> environment) {
    environment_ = std::move(environment);
    for (const auto& window : windows_) window->attach(environment_);
}

void Host::window_destroyed(WebViewWindow& window) {
    const bool last = std::none_of(windows_.begin(), windows_.end(), [](const auto& w) { return w->open(); });
    core_.window_closed(window.label(), last);
    if (last) ::PostQuitMessage(0);
}

}  // namespace hub::shell::webview
