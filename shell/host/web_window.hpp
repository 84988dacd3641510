#pragma once
// One window with its web view: the page scripts and the invoke channel in its content
// manager, navigation held to the local origin.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "host/gobject_ptr.hpp"
#include "host/invoke_router.hpp"

namespace hub::shell {

class WebWindow {
public:
    struct Events {
        std::function<void(WebWindow&, JSCValue* message, ScriptReplyPtr reply)> invoke;
        std::function<void(WebWindow&)> page_committed;
        // The window is gone; the object may be deleted inside this call.
        std::function<void(WebWindow&)> destroyed;
    };
    struct Setup {
        WebKitWebContext* context;
        const WindowSettings& settings;
        const WindowIcon& icon;
        const std::vector<std::string>& page_scripts;
        bool controlled_by_automation;
    };

    WebWindow(const Setup& setup, Events events);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const { return label_; }
    WebKitWebView* view() const { return view_; }
    // True while the page shown comes from the local origin; checked at each committed load.
    bool page_is_local() const { return page_is_local_; }

    // Evaluates `script` in the page; `done` runs on the main thread when it has finished.
    void run_script(const std::string& script, std::function<void()> done);

private:
    static gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    std::string label_;
    Events events_;
    GObjectPtr<WebKitUserContentManager> content_;
    GtkWidget* window_ = nullptr;    // owned by GTK's list of toplevels
    WebKitWebView* view_ = nullptr;  // owned by the window
    bool page_is_local_ = false;
};

}  // namespace hub::shell
