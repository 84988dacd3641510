/*
 * Builds one GTK window around a WebKit view and relays what happens in it to WindowEvents. The
 * constructor fills a content manager with the page scripts, a font style sheet and the invoke
 * handler, then creates the view with it, puts the view in a toplevel and loads the start page.
 * Signal handlers keep navigation on the local origin and track whether the shown page is local,
 * which on_invoke passes along with each message. A dead web process triggers a reload. on_destroy
 * nulls view_ and window_, and every later call checks them.
 */
#include "webkitgtk/web_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <optional>

#include "webkitgtk/local_scheme.hpp"
#include "webkitgtk/main_loop.hpp"
#include "webkitgtk/script_message.hpp"

namespace hub::shell {

namespace {

// Registers one script to run at document start in the top frame, allowed only on URLs matching
// local_url("*"), that is every path of the local origin; the local reference is released once the
// manager has it.
void add_page_script(WebKitUserContentManager* content, const std::string& source) {
    // Top frame of local pages only: a remote page never sees the bridge.
    const std::string pattern = local_url("*");
    const char* const allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// The interface's style sheet names the Windows and macOS interface fonts before
// sans-serif. None of them exists here, and looking each one up costs the web process
// tens of milliseconds of font matching at every start: local pages get the system's own
// sans-serif at the root instead. Elements with a font of their own keep it.
constexpr char kLocalFontStack[] = ":root { font-family: sans-serif !important; }";

// Follows the same rule as the page scripts: a user-level style sheet for the top frame of local
// pages only.
void add_page_style_sheet(WebKitUserContentManager* content, const char* source) {
    const std::string pattern = local_url("*");
    const char* const allow[] = {pattern.c_str(), nullptr};
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
    GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    return gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
}

// Completes run_script: it takes back ownership of the ScriptEnd allocated there, so that end is
// freed on every path. It then calls the end with the error's message on failure or nullopt on
// success; the script's result value is dropped.
void script_finished(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScriptEnd> end(static_cast<ScriptEnd*>(data));
    ErrorSlot error;
    auto value = adopt_object(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error.out));
    (*end)(error.out ? std::optional<std::string>(error.out->message) : std::nullopt);
}

// Supplies the text for page_process_ended; a reason outside the three listed falls through to the
// plain "ended".
const char* termination_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "went over its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "was ended by the program";
    }
    return "ended";
}

}  // namespace

// The order matters: the content manager gets its scripts, style sheet and handler before the view
// is created with it, the view goes into the window, and the start page loads before the window is
// shown.
WebWindow::WebWindow(const Setup& setup, WindowEvents events)
    : start_url_(local_url(setup.settings.url)),
      events_(std::move(events)),
      content_(adopt_object(webkit_user_content_manager_new())) {
    for (const auto& source : setup.page_scripts) add_page_script(content_.get(), source);
    add_page_style_sheet(content_.get(), kLocalFontStack);
    const std::string channel(kInvokeHandlerName);
    // Registering with reply makes WebKit hand a WebKitScriptMessageReply to the handler; the
    // detailed signal name below ties on_invoke to this one channel.
    webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), channel.c_str(), nullptr);
    g_signal_connect(content_.get(), ("script-message-with-reply-received::" + channel).c_str(), G_CALLBACK(on_invoke), this);

    const WindowSettings& s = setup.settings;
    auto settings = adopt_object(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), s.developer_tools);
    webkit_settings_set_enable_javascript(settings.get(), TRUE);

    // view_ takes no reference of its own: once gtk_container_add runs, the window owns the view.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.context, "user-content-manager",
                                         content_.get(), "settings", settings.get(), "is-controlled-by-automation",
                                         setup.controlled_by_automation, nullptr));
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_close), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, s.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(s.width), static_cast<int>(s.height));
    gtk_window_set_resizable(window, s.resizable);
    gtk_window_set_decorated(window, s.decorated);
    gtk_window_set_deletable(window, s.closable);
    gtk_window_set_keep_above(window, s.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, s.skip_taskbar);
    gtk_window_set_accept_focus(window, TRUE);
    gtk_window_set_focus_on_map(window, s.focused);
    // The adopted pixbuf is released at the end of the constructor; gtk_window_set_icon keeps its
    // own reference.
    auto icon = adopt_object(icon_pixbuf(setup.icon));
    gtk_window_set_icon(window, icon.get());
    if (s.maximized) gtk_window_maximize(window);
    if (s.fullscreen) gtk_window_fullscreen(window);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

    load_start_page();
    if (s.visible) gtk_widget_show_all(window_);
}

// Every handler bound to this object is disconnected before the window is destroyed, so no
// callback reaches a WebWindow being torn down and closed() is not reported for a destruction the
// owner started. If the window is already gone, only the content manager's handler is left to
// disconnect.
WebWindow::~WebWindow() {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    if (window_) {
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
    }
}

void WebWindow::present() {
    if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void WebWindow::load_start_page() {
    if (view_) webkit_web_view_load_uri(view_, start_url_.c_str());
}

// Evaluation is asynchronous, and script_finished frees the heap ScriptEnd. Without a view the end
// is still called with nullopt, but on a later main-loop turn, so it never runs inside run_script.
void WebWindow::run_script(std::string script, ScriptEnd end) {
    if (!view_) return run_on_main_loop([end = std::move(end)] { end(std::nullopt); });  // no page takes it
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                        script_finished, new ScriptEnd(std::move(end)));
}

// Passes on the message's text, whether the current page is local, and a reply bound to this
// message. Returning TRUE tells WebKit the message is handled and will be answered through that
// reply.
gboolean WebWindow::on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self) {
    auto& window = *static_cast<WebWindow*>(self);
    window.events_.page_message(message_text(message), window.page_is_local_,
                                std::make_unique<WebKitPageReply>(reply, message));
    return TRUE;
}

// Only navigations to the local origin go ahead; any other address and every request for a new
// window are ignored, while other decision types, such as responses, keep WebKit's default.
gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (uri && is_local_origin(uri)) return FALSE;  // the default: go ahead
            // A request with no URI is ignored just like a remote one.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;
    }
}

// Only the commit counts, since the view's URI then names the page actually shown. page_is_local_
// is refreshed from it before page_gone reports that the earlier page is gone.
void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto& window = *static_cast<WebWindow*>(self);
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(window.view_);
    window.page_is_local_ = uri && is_local_origin(uri);
    window.events_.page_gone();
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    // WebKit starts no new web process by itself: without a new load the window stays empty.
    auto& window = *static_cast<WebWindow*>(self);
    // Cleared before the report so that no message counts as local until the reload commits.
    window.page_is_local_ = false;
    window.events_.page_process_ended(termination_text(reason));
    window.load_start_page();
}

// A page's window.close() arrives here; destroying the window runs on_destroy, which clears the
// pointers and reports closed.
void WebWindow::on_close(WebKitWebView*, gpointer self) {
    auto& window = *static_cast<WebWindow*>(self);
    gtk_widget_destroy(window.window_);
}

// From here view_ and window_ are null: present and load_start_page do nothing, run_script answers
// nullopt, and the destructor skips the widget.
void WebWindow::on_destroy(GtkWidget*, gpointer self) {
    auto& window = *static_cast<WebWindow*>(self);
    window.window_ = nullptr;
    window.view_ = nullptr;
    window.events_.closed();
}

}  // namespace hub::shell
