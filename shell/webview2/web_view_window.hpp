#pragma once
// One top-level window with the Edge web view filling its client area: the page scripts
// added before the first navigation, every request of the local origin answered from the
// embedded files, page messages in and replies out, navigation held to the local origin.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "core/main_thread.hpp"
#include "core/page_reply.hpp"
#include "webview2/com_ptr.hpp"
#include "webview2/web_view_interfaces.hpp"
#include "webview2/window_icons.hpp"

namespace hub::shell::webview {

class WebViewWindow {
public:
    struct Events {
        // A message of the page's channel; `page_is_local`: its document is of the local origin.
        std::function<void(WebViewWindow&, std::string_view message, bool page_is_local, std::unique_ptr<PageReply>)>
            invoke;
        // A new document of the local origin is on its way: the old page's listeners are gone.
        std::function<void(WebViewWindow&)> page_committed;
        // The window is gone (the object stays until the process ends).
        std::function<void(WebViewWindow&)> destroyed;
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
    static Result<std::unique_ptr<WebViewWindow>> create(const Setup& setup, Events events);
    ~WebViewWindow();
    WebViewWindow(const WebViewWindow&) = delete;
    WebViewWindow& operator=(const WebViewWindow&) = delete;

    const std::string& label() const { return label_; }
    bool open() const { return window_ != nullptr; }

    // Creates the web view in the window from the runtime's environment; it navigates to
    // the interface once the page scripts are in. Any failure on the way is fatal.
    void attach(ComPtr<ICoreWebView2Environment> environment);

    // Brings the window to the front, restored if it was minimised.
    void present();

    // Hands an event batch to the page's bridge; `done` runs on the main thread when the
    // page has been through it (or could not take it, which is reported on standard error).
    void deliver_batch(std::string_view batch_json, std::function<void()> done);

private:
    WebViewWindow(const Setup& setup, Events events);

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void fit_web_view(bool minimised);

    void controller_ready(ComPtr<ICoreWebView2Controller> controller);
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

    std::string label_;
    std::string start_path_;  // the file the window opens with
    bool developer_tools_;
    bool zoom_hotkeys_;
    Events events_;
    std::vector<std::wstring> page_scripts_;
    std::size_t scripts_pending_ = 0;
    const UiFileTable& files_;
    RunOnMainThread run_on_main_thread_;
    WindowIcons icons_;  // outlive the window that shows them

    HWND window_ = nullptr;  // null once destroyed
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> view_;
};

}  // namespace hub::shell::webview
