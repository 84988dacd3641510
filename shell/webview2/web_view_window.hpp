#pragma once
// One top-level window with the Edge web view filling its client area: the page scripts
// added before the first navigation, every request of the local origin answered from the
// embedded files, page messages in and replies out, navigation held to the local origin.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "core/engine_window.hpp"
#include "core/main_thread.hpp"
#include "webview2/com_ptr.hpp"
#include "webview2/web_view_interfaces.hpp"
#include "webview2/window_icons.hpp"

namespace hub::shell::webview {

class WebViewWindow final : public EngineWindow {
public:
    // What the window tells the host about the runtime beyond its page.
    struct RuntimeEvents {
        // The web view could not be made from `used`: its creation completed with `error`, the
        // `failures`-th in a row. The window waits for an environment to attach.
        std::function<void(WebViewWindow&, ICoreWebView2Environment* used, HRESULT error, int failures)>
            creation_failed;
        // The runtime's browser process ended, and with it the window's web view and `used`.
        // The window waits for a new environment to attach.
        std::function<void(WebViewWindow&, ICoreWebView2Environment* used)> browser_exited;
    };
    struct Setup {
        const WindowSettings& settings;
        const WindowIcon& icon;
        const std::vector<std::string>& page_scripts;
        const UiFileTable& files;
        RunOnMainThread run_on_main_thread;
    };

    // Creates and shows the window, sized for its monitor's DPI; the web view comes with
    // attach(). Main thread.
    static Result<std::unique_ptr<WebViewWindow>> create(const Setup& setup, WindowEvents events,
                                                         RuntimeEvents runtime_events);
    ~WebViewWindow() override;
    WebViewWindow(const WebViewWindow&) = delete;
    WebViewWindow& operator=(const WebViewWindow&) = delete;

    // Creates the web view in the window from the runtime's environment, unless the window
    // has one or is making one; it navigates to the interface once the page scripts are in.
    // A failed creation is reported; any other failure on the way is fatal.
    void attach(ComPtr<ICoreWebView2Environment> environment);

    // Restored if it was minimised.
    void present() override;
    void run_script(std::string script, ScriptEnd end) override;

private:
    WebViewWindow(const Setup& setup, WindowEvents events, RuntimeEvents runtime_events);

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void fit_web_view(bool minimised);

    // The completion of the creation of web view `generation`.
    void controller_completed(std::uint64_t generation, HRESULT error, ICoreWebView2Controller* controller);
    void controller_ready(ComPtr<ICoreWebView2Controller> controller);
    // The window still shows web view `generation`: a callback of one that is gone does nothing.
    bool current(std::uint64_t generation) const { return window_ && generation == generation_; }
    // Lets go of the web view (closed) and the environment it came from, which it gives back.
    ComPtr<ICoreWebView2Environment> drop_web_view();
    void apply_settings();
    void add_event_handlers();
    // Adds a handler for one of the web view's events; the view keeps it until it closes.
    template <typename EventHandler, typename Function>
    void subscribe(HRESULT (STDMETHODCALLTYPE ICoreWebView2::*add)(EventHandler*, EventToken*), std::string_view step,
                   Function on_event);
    void add_page_scripts();
    void navigate();

    HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
    HRESULT on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    HRESULT on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT on_process_failed(ICoreWebView2ProcessFailedEventArgs* args);

    std::string label_;
    std::string start_path_;  // the file the window opens with
    bool developer_tools_;
    bool zoom_hotkeys_;
    WindowEvents events_;
    RuntimeEvents runtime_events_;
    std::vector<std::wstring> page_scripts_;
    std::size_t scripts_pending_ = 0;
    const UiFileTable& files_;
    RunOnMainThread run_on_main_thread_;
    WindowIcons icons_;  // outlive the window that shows them

    HWND window_ = nullptr;  // null once destroyed
    // Counts the web views made in the window, the one being made included.
    std::uint64_t generation_ = 0;
    int failed_creations_ = 0;  // in a row
    ComPtr<ICoreWebView2Environment> environment_;  // of the web view shown or being made
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> view_;
};

}  // namespace hub::shell::webview
