/*
 * Builds the Windows host and runs its message loop. build makes the main-thread queue, wires the
 * core's callbacks to that queue and to PostQuitMessage, and initialises the plugins. run loads
 * the runtime, finds the data folder and queues the core's ready call before it pumps messages.
 * Every window opened through open_window shares one web-view environment: the first window
 * without one asks the runtime for it, and environment_ready attaches it to every open window.
 * Creation failures and browser exits drop a stale environment so a new one is requested, and
 * browser_exits_ caps how often a lost browser process is replaced.
 */
#include "webview2/host.hpp"

#include <windows.h>

#include <string>

#include "base/fatal.hpp"
#include "platform/os_error.hpp"
#include "platform/wide_text.hpp"
#include "webview2/hresult_text.hpp"
#include "webview2/page_channel.hpp"
#include "webview2/runtime_location.hpp"

namespace hub::shell::webview {

Result<std::unique_ptr<Host>> Host::build(HostParts parts) {
    // The queue must exist before the core's setup is finished, because run_on_main_thread posts
    // through it.
    MainThreadQueue* queue = MainThreadQueue::create();
    if (!queue) return fail("the main thread's message window: " + platform::describe_last_os_error());
    parts.core.run_on_main_thread = [queue](std::function<void()> work) { queue->post(std::move(work)); };
    // Posting WM_QUIT makes GetMessageW in run return 0, which ends the loop.
    parts.core.end_event_loop = [] { ::PostQuitMessage(0); };
    parts.core.channel = channel_expression();
    // No test driver drives this engine: the automation flag is taken off and not used.
    std::unique_ptr<Host> host(new Host(std::move(parts.core), *queue));
    // Plugins are initialised only once the Host owns the core, so the callbacks set above are in
    // place. A failure drops the host and hands the failure to the caller.
    auto initialised = host->core_.initialise(std::move(parts.plugins));
    if (!initialised) return initialised.failure();
    return host;
}

Host::Host(HostCoreSetup setup, MainThreadQueue& queue) : core_(std::move(setup)), queue_(queue) {}

void Host::run() {
    auto runtime = WebViewRuntime::load();
    // A missing or unusable runtime ends the process here, so nothing below runs without runtime_.
    if (!runtime) fatal(runtime.error());
    runtime_.emplace(std::move(*runtime));
    auto folder = user_data_folder(core_.app().context().config.identifier);
    if (!folder) fatal("the web view has no data folder: " + folder.error());
    data_folder_ = std::move(*folder);

    // The ready call is queued rather than made directly, so it runs on the first turn of the loop
    // below. Any window it opens is then served by that message pump.
    queue_.post([this] {
        core_.ready([this](const WindowSettings& settings, WindowEvents events) {
            return open_window(settings, std::move(events));
        });
    });
    MSG message;
    for (;;) {
        // GetMessageW returns 0 for WM_QUIT, -1 on failure and nonzero for any other message,
        // hence the three-way check.
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break;
        if (got == -1) fatal("the message loop failed: " + platform::describe_last_os_error());
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    HostCore::exit_after_event_loop();
}

Result<std::unique_ptr<EngineWindow>> Host::open_window(const WindowSettings& settings, WindowEvents events) {
    WebViewWindow::RuntimeEvents runtime_events{
        [this](WebViewWindow& window, ICoreWebView2Environment* used, HRESULT error, int failures) {
            creation_failed(window, used, error, failures);
        },
        [this](WebViewWindow& window, ICoreWebView2Environment* used) { browser_exited(window, used); },
    };
    const AppContext& context = core_.app().context();
    const WebViewWindow::Setup setup{settings, context.default_window_icon, core_.page_scripts(), *context.ui_files,
                                     core_.app().run_on_main_thread()};
    auto window = WebViewWindow::create(setup, std::move(events), std::move(runtime_events));
    if (!window) return window.failure();
    // With an environment at hand the web view is attached now. Otherwise the window waits, and
    // environment_ready attaches it together with every other open window.
    if (environment_) {
        (*window)->attach(environment_);
    } else {
        request_environment();
    }
    return std::unique_ptr<EngineWindow>(std::move(*window));
}

void Host::request_environment() {
    // Several windows opened before the environment arrives make only one request: the flag stays
    // set until the callback runs.
    if (environment_requested_) return;
    environment_requested_ = true;
    runtime_->create_environment(data_folder_, [this](ComPtr<ICoreWebView2Environment> environment) {
        // Cleared before environment_ready runs, so a failure reported afterwards can ask for a
        // new environment again.
        environment_requested_ = false;
        environment_ready(std::move(environment));
    });
}

void Host::environment_ready(ComPtr<ICoreWebView2Environment> environment) {
    environment_ = std::move(environment);
    // Every open window without a web view gets one.
    for (WebViewWindow* window : core_.open_windows<WebViewWindow>()) window->attach(environment_);
}

void Host::creation_failed(WebViewWindow& window, ICoreWebView2Environment* used, HRESULT error, int failures) {
    const std::string& product = core_.app().context().identity.product_name;
    // Example: a first failure that is not E_ABORT (failures 1) gives retry, and a second one
    // (failures 2) gives failed and the fatal message below.
    switch (creation_outcome(error, failures)) {
    case CreationOutcome::cancelled:
        return;  // the window is going: nothing failed
    case CreationOutcome::retry:
        return renew_environment(window, used);
    case CreationOutcome::data_folder_in_use:
        fatal("the web view could not be created: another program uses its data folder, " +
              platform::utf8_from_wide(data_folder_) + ", with other settings (" + describe_hresult(error) +
              "). Close that program, then start " + product + " again.");
    case CreationOutcome::failed:
        break;
    }
    fatal("the web view could not be created in the window: " + describe_hresult(error) + ". " +
          runtime_download_hint());
}

void Host::browser_exited(WebViewWindow& window, ICoreWebView2Environment* used) {
    // Each window of the environment hears of its end: it is counted once.
    if (used && used == environment_.get() && !browser_exits_.may_restart(RestartLimit::Clock::now())) {
        fatal("the web view's browser process ended " + std::to_string(RestartLimit::kLosses) +
              " times within a minute, so " + core_.app().context().identity.product_name +
              " gives up. Repairing or reinstalling the Microsoft Edge WebView2 Runtime may help; " +
              runtime_download_hint());
    }
    renew_environment(window, used);
}

void Host::renew_environment(WebViewWindow& window, ICoreWebView2Environment* used) {
    // Only the environment that failed is dropped; if another has already replaced it, the window
    // simply attaches to that one.
    if (used && used == environment_.get()) environment_.reset();
    if (environment_) return window.attach(environment_);
    // Windows renewed while this request is outstanding make no second request; they all wait for
    // environment_ready.
    request_environment();  // environment_ready attaches it
}

}  // namespace hub::shell::webview
