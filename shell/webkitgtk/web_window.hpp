#pragma once
// One window with its web view: the page scripts and the invoke channel in its content
// manager, navigation held to the local origin, a page whose web process died loaded again.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "core/engine_window.hpp"
#include "webkitgtk/gobject_ptr.hpp"

namespace hub::shell {

class WebWindow final : public EngineWindow {
public:
    struct Setup {
        WebKitWebContext* context;
        const WindowSettings& settings;
        const WindowIcon& icon;
        const std::vector<std::string>& page_scripts;
        bool controlled_by_automation;
    };

    WebWindow(const Setup& setup, WindowEvents events);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Null once the window is gone.
    WebKitWebView* view() const { return view_; }

    void present() override;
    void run_script(std::string script, ScriptEnd end) override;

private:
    // Loads the window's own page from the local origin, as at creation.
    void load_start_page();

    static gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    std::string start_url_;
    WindowEvents events_;
    GObjectPtr<WebKitUserContentManager> content_;
    GtkWidget* window_ = nullptr;    // owned by GTK's list of toplevels
    WebKitWebView* view_ = nullptr;  // owned by the window
    // True while the page shown comes from the local origin; checked at each committed load.
    bool page_is_local_ = false;
};

}  // namespace hub::shell
