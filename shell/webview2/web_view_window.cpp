#include "webview2/web_view_window.hpp"

#include <shlwapi.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "base/fatal.hpp"
#include "platform/os_error.hpp"
#include "webview2/com_object.hpp"
#include "webview2/dpi.hpp"
#include "webview2/hresult_text.hpp"
#include "webview2/local_origin.hpp"
#include "webview2/local_response.hpp"
#include "webview2/owned_handles.hpp"
#include "webview2/page_channel.hpp"
#include "platform/wide_text.hpp"

namespace hub::shell::webview {

namespace {

constexpr wchar_t kWindowClass[] = L"MirecastleHubWindow";

using platform::utf8_from_wide;
using platform::wide_from_utf8;

// A step of the web view's set-up that must work.
void check(HRESULT result, std::string_view step) {
    if (FAILED(result)) fatal("the web view could not be set up: " + std::string(step) + ": " + describe_hresult(result));
}

struct WindowStyle {
    DWORD style;
    DWORD extended;
};

WindowStyle window_style(const WindowSettings& s) {
    DWORD style = WS_CLIPCHILDREN | (s.decorated ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP);
    if (s.resizable) style |= WS_THICKFRAME;
    if (s.decorated && s.maximizable) style |= WS_MAXIMIZEBOX;
    if (s.decorated && s.minimizable) style |= WS_MINIMIZEBOX;
    DWORD extended = s.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
    if (s.always_on_top) extended |= WS_EX_TOPMOST;
    return {style, extended};
}

void register_window_class(WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kWindowClass;
    ::RegisterClassExW(&window_class);  // a second window finds it registered
}

// The answer to one page message: a web message "<id> <reply>" to the page.
class WebViewPageReply final : public PageReply {
public:
    WebViewPageReply(ComPtr<ICoreWebView2> view, std::uint64_t id) : view_(std::move(view)), id_(id) {}

private:
    void send(const std::string& envelope) override {
        // A page that is gone takes no reply.
        view_->PostWebMessageAsString(wide_from_utf8(channel_reply(id_, envelope)).c_str());
    }

    ComPtr<ICoreWebView2> view_;
    std::uint64_t id_;
};

}  // namespace

WebViewWindow::WebViewWindow(const Setup& setup, WindowEvents events, RuntimeEvents runtime_events)
    : label_(setup.settings.label),
      start_path_(setup.settings.url),
      developer_tools_(setup.settings.developer_tools),
      zoom_hotkeys_(setup.settings.zoom_hotkeys),
      events_(std::move(events)),
      runtime_events_(std::move(runtime_events)),
      files_(setup.files),
      run_on_main_thread_(setup.run_on_main_thread),
      icons_(make_window_icons(setup.icon)) {
    for (const auto& source : setup.page_scripts) page_scripts_.push_back(wide_from_utf8(local_top_frame_script(source)));
}

WebViewWindow::~WebViewWindow() {
    if (window_) ::DestroyWindow(window_);
}

Result<std::unique_ptr<WebViewWindow>> WebViewWindow::create(const Setup& setup, WindowEvents events,
                                                             RuntimeEvents runtime_events) {
    register_window_class(procedure);
    std::unique_ptr<WebViewWindow> self(new WebViewWindow(setup, std::move(events), std::move(runtime_events)));
    const WindowSettings& s = setup.settings;
    const WindowStyle look = window_style(s);
    // Placed by the system; sized below, once the monitor it landed on is known.
    const HWND window = ::CreateWindowExW(look.extended, kWindowClass, wide_from_utf8(s.title).c_str(), look.style,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), self.get());
    if (!window) return fail("the window \"" + s.label + "\" could not be created: " + platform::describe_last_os_error());
    self->window_ = window;

    const SIZE size = outer_size_for_client(window, s.width, s.height, window_dpi(window));
    ::SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (self->icons_.small) ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(self->icons_.small.get()));
    if (self->icons_.big) ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(self->icons_.big.get()));
    if (!s.closable) ::EnableMenuItem(::GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (s.visible) {
        // The default honours how the launcher asked the program to show (a shortcut's
        // "minimised", for instance).
        ::ShowWindow(window, s.maximized ? SW_SHOWMAXIMIZED : s.focused ? SW_SHOWDEFAULT : SW_SHOWNOACTIVATE);
        ::UpdateWindow(window);
    }
    return self;
}

LRESULT CALLBACK WebViewWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WebViewWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    if (!self->window_) self->window_ = window;  // messages sent while CreateWindowExW runs
    return self->handle(message, wparam, lparam);
}

LRESULT WebViewWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    const HWND window = window_;
    switch (message) {
    case WM_SIZE:
        fit_web_view(wparam == SIZE_MINIMIZED);
        return 0;
    case WM_MOVE:
        // Where the web view's own pop-ups (dialogs, menus) open.
        if (controller_) controller_->NotifyParentWindowPositionChanged();
        return 0;
    case WM_DPICHANGED: {
        // The window moved to a monitor of another scale: the system's suggested rectangle
        // keeps its logical size.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SETFOCUS:
        if (controller_) controller_->MoveFocus(kFocusProgrammatic);
        return 0;
    case WM_DESTROY:
        drop_web_view();
        window_ = nullptr;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        events_.closed();
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

void WebViewWindow::fit_web_view(bool minimised) {
    if (!controller_) return;
    controller_->put_IsVisible(minimised ? FALSE : TRUE);
    if (minimised) return;
    RECT client{};
    ::GetClientRect(window_, &client);
    controller_->put_Bounds(client);
}

void WebViewWindow::present() {
    if (!window_) return;
    if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
    ::SetForegroundWindow(window_);
}

void WebViewWindow::attach(ComPtr<ICoreWebView2Environment> environment) {
    if (!window_ || environment_) return;
    environment_ = std::move(environment);
    const std::uint64_t generation = ++generation_;
    // This object lives until the process ends, so the handlers may hold it.
    auto completed = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this, generation](HRESULT error, ICoreWebView2Controller* controller) {
            controller_completed(generation, error, controller);
            return S_OK;
        });
    const HRESULT started = environment_->CreateCoreWebView2Controller(window_, completed.get());
    if (FAILED(started)) controller_completed(generation, started, nullptr);
}

void WebViewWindow::controller_completed(std::uint64_t generation, HRESULT error, ICoreWebView2Controller* controller) {
    if (!current(generation)) {
        // The window closed, or gave this web view up, while it was being made.
        if (controller) controller->Close();
        return;
    }
    if (SUCCEEDED(error) && controller) {
        failed_creations_ = 0;
        return controller_ready(ComPtr<ICoreWebView2Controller>::retain(controller));
    }
    const ComPtr<ICoreWebView2Environment> used = std::exchange(environment_, {});
    runtime_events_.creation_failed(*this, used.get(), FAILED(error) ? error : E_UNEXPECTED, ++failed_creations_);
}

ComPtr<ICoreWebView2Environment> WebViewWindow::drop_web_view() {
    if (controller_) controller_->Close();
    view_.reset();
    controller_.reset();
    ++generation_;  // what the old web view still has on its way does nothing
    return std::exchange(environment_, {});
}

void WebViewWindow::controller_ready(ComPtr<ICoreWebView2Controller> controller) {
    controller_ = std::move(controller);
    check(controller_->get_CoreWebView2(view_.put()), "reaching the web view");
    apply_settings();
    add_event_handlers();
    fit_web_view(::IsIconic(window_) != FALSE);
    if (::GetFocus() == window_) controller_->MoveFocus(kFocusProgrammatic);
    add_page_scripts();
}

void WebViewWindow::apply_settings() {
    ComPtr<ICoreWebView2Settings> settings;
    check(view_->get_Settings(settings.put()), "reading the settings");
    check(settings->put_IsScriptEnabled(TRUE), "enabling scripts");
    check(settings->put_IsWebMessageEnabled(TRUE), "enabling web messages");
    // The interface's alert, confirm and prompt are the web view's own dialogs.
    check(settings->put_AreDefaultScriptDialogsEnabled(TRUE), "enabling script dialogs");
    check(settings->put_AreDevToolsEnabled(developer_tools_ ? TRUE : FALSE), "setting the developer tools");
    check(settings->put_IsZoomControlEnabled(zoom_hotkeys_ ? TRUE : FALSE), "setting zoom by keyboard");
}

template <typename EventHandler, typename Function>
void WebViewWindow::subscribe(HRESULT (STDMETHODCALLTYPE ICoreWebView2::*add)(EventHandler*, EventToken*),
                              std::string_view step, Function on_event) {
    EventToken token{};
    check((view_.get()->*add)(make_handler<EventHandler>(std::move(on_event)).get(), &token), step);
}

void WebViewWindow::add_event_handlers() {
    subscribe(&ICoreWebView2::add_NavigationStarting, "watching navigation",
              [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return on_navigation_starting(args); });
    // Handled without a new window: none opens.
    subscribe(&ICoreWebView2::add_NewWindowRequested, "refusing new windows",
              [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) { return args->put_Handled(TRUE); });
    subscribe(&ICoreWebView2::add_WebMessageReceived, "receiving page messages",
              [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return on_web_message(args); });
    subscribe(&ICoreWebView2::add_WebResourceRequested, "serving the interface",
              [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return on_resource_requested(args); });
    subscribe(&ICoreWebView2::add_ProcessFailed, "watching the runtime's processes",
              [this](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
                  // Only the web view shown: an earlier one's news is old.
                  return sender == view_.get() ? on_process_failed(args) : S_OK;
              });
    check(view_->AddWebResourceRequestedFilter(wide_from_utf8(local_request_filter()).c_str(), kAllResources),
          "serving the local origin");
}

// The bridge must exist before any page script runs: the first navigation waits until the
// runtime has taken every script.
void WebViewWindow::add_page_scripts() {
    scripts_pending_ = page_scripts_.size();
    if (scripts_pending_ == 0) return navigate();
    for (const auto& script : page_scripts_) {
        auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [this, generation = generation_](HRESULT error, LPCWSTR) {
                // A web view that is gone, or one going (E_ABORT), takes no page.
                if (!current(generation) || error == E_ABORT) return S_OK;
                if (FAILED(error)) fatal("a page script could not be added: " + describe_hresult(error));
                if (--scripts_pending_ == 0) navigate();
                return S_OK;
            });
        check(view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get()), "adding a page script");
    }
}

void WebViewWindow::navigate() {
    if (!view_) return;
    check(view_->Navigate(wide_from_utf8(local_url(start_path_)).c_str()), "opening the interface");
}

HRESULT WebViewWindow::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
    CoTaskText uri;
    if (SUCCEEDED(args->get_Uri(uri.out())) && is_local_origin(utf8_from_wide(uri.text()))) {
        events_.page_gone();
        return S_OK;
    }
    return args->put_Cancel(TRUE);
}

HRESULT WebViewWindow::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoTaskText source;
    CoTaskText text;
    // A message that is not a string is not the channel's.
    if (FAILED(args->get_Source(source.out())) || FAILED(args->TryGetWebMessageAsString(text.out()))) return S_OK;
    const std::string message = utf8_from_wide(text.text());
    const auto framed = read_channel_message(message);
    if (!framed || !view_) return S_OK;
    events_.page_message(framed->text, is_local_origin(utf8_from_wide(source.text())),
                         std::make_unique<WebViewPageReply>(view_, framed->id));
    return S_OK;
}

HRESULT WebViewWindow::on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskText uri;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.out()))) return S_OK;
    const LocalResponse answer = local_response(files_, utf8_from_wide(uri.text()));
    // The runtime reads the stream after this returns, from its position 0.
    const auto content = ComPtr<IStream>::adopt(::SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()),
                                                                    static_cast<UINT>(answer.body.size())));
    if (!content) return E_OUTOFMEMORY;
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const HRESULT made = environment_->CreateWebResourceResponse(content.get(), answer.status,
                                                                 wide_from_utf8(answer.reason).c_str(),
                                                                 wide_from_utf8(answer.headers).c_str(), response.put());
    if (FAILED(made)) return made;
    return args->put_Response(response.get());
}

HRESULT WebViewWindow::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    ProcessFailedKind kind{};
    if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
    if (kind == kBrowserProcessExited) {
        // The web view, its controller and their environment no longer work: the host makes a
        // new environment, and the page starts afresh in a new web view in this window.
        const ComPtr<ICoreWebView2Environment> used = drop_web_view();
        events_.page_gone();
        runtime_events_.browser_exited(*this, used.get());
    } else if (kind == kRenderProcessExited) {
        // The runtime shows an error page in its place: the page is loaded again, as long as it
        // does not lose its process again and again.
        events_.page_process_ended("exited");
        const HRESULT reloaded = view_->Reload();
        if (FAILED(reloaded)) {
            std::fprintf(stderr, "mirecastle-hub: the page of window \"%s\" could not be loaded again: %s\n",
                         label_.c_str(), describe_hresult(reloaded).c_str());
        }
    }
    // An unresponsive page may still recover; the runtime restarts its other processes itself.
    return S_OK;
}

void WebViewWindow::run_script(std::string script, ScriptEnd end) {
    // The end comes from the message loop, never inside this call.
    const auto end_later = [this](ScriptEnd end, std::optional<std::string> failure) {
        run_on_main_thread_([end = std::move(end), failure = std::move(failure)] { end(failure); });
    };
    if (!view_) return end_later(std::move(end), std::nullopt);  // no page takes it
    auto finished = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>([end](HRESULT error, LPCWSTR) {
        end(FAILED(error) ? std::optional<std::string>(describe_hresult(error)) : std::nullopt);
        return S_OK;
    });
    const HRESULT started = view_->ExecuteScript(wide_from_utf8(script).c_str(), finished.get());
    if (FAILED(started)) end_later(std::move(end), describe_hresult(started));
}

}  // namespace hub::shell::webview
