#pragma once
// One window with its web view: the page scripts and the invoke channel in its content
// manager, navigation held to the local origin.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "core/page_reply.hpp"
#include "webkitgtk/gobject_ptr.hpp"

namespace hub::shell {

class WebWindow {
public:
    struct Events {
        std::function<void(WebWindow&, std::string_view message, std::unique_ptr<PageReply> reply)> invoke;
        std::function<void(WebWindow&)> page_committed;
        // The web process that ran the page has ended; `how` says why ("crashed", ...).
        std::function<void(WebWindow&, std::string_view how)> page_process_ended;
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

    // Brings the window to the front.
    void present();

    // Loads the window's own page from the local origin, as at creation.
    void load_start_page();

    // Hands an event batch to the page's bridge; `done` runs on the main thread when the
    // page has been through it. A batch the page fails to take is reported on standard error.
    void deliver_batch(std::string_view batch_json, std::function<void()> done);

private:
    static gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    std::string label_;
    std::string start_url_;
    Events events_;
    GObjectPtr<WebKitUserContentManager> content_;
    GtkWidget* window_ = nullptr;    // owned by GTK's list of toplevels
    WebKitWebView* view_ = nullptr;  // owned by the window
    bool page_is_local_ = false;
};

}  // namespace hub::shell
