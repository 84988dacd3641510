/*
 * Builds the one WebKit context the windows share and can open it to WebDriver automation.
 * make_web_context roots a website data manager in per-user folders and registers the local scheme
 * on the new context. allow_automation keeps the identity and the view source in a heap
 * AutomationTarget tied to its signal connection. Each automation session then gets the program's
 * name and version and, when it asks for a view, the one the callback returns.
 */
#include "webkitgtk/web_context.hpp"

#include "webkitgtk/local_scheme.hpp"

namespace hub::shell {

namespace {

// The identity is held by reference: the AppIdentity given to allow_automation must stay alive for
// as long as the signal can fire.
struct AutomationTarget {
    const AppIdentity& identity;
    std::function<WebKitWebView*()> view_to_drive;
};

WebKitWebView* create_web_view(WebKitAutomationSession*, gpointer target) {
    return static_cast<AutomationTarget*>(target)->view_to_drive();
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, target->identity.package_name.c_str());
    const SemVer& v = target->identity.version;
    webkit_application_info_set_version(info, v.major, v.minor, v.patch);
    webkit_automation_session_set_application_info(session, info);
    // The session has been given the info, so the local reference is dropped here.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), target);
}

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(const AppContext& context) {
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), context.config.identifier.c_str(), nullptr));
    GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), context.config.identifier.c_str(), nullptr));
    auto manager = adopt_object(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr)));
    auto web_context = adopt_object(webkit_web_context_new_with_website_data_manager(manager.get()));
    register_local_scheme(web_context.get(), *context.ui_files);
    return web_context;
}

void allow_automation(WebKitWebContext* web_context, const AppIdentity& identity,
                      std::function<WebKitWebView*()> view_to_drive) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    // The closure's destroy notify deletes the AutomationTarget when the handler is disconnected
    // or the context goes away, so the target lives exactly as long as the connection.
    g_signal_connect_data(web_context, "automation-started", G_CALLBACK(automation_started),
                          new AutomationTarget{identity, std::move(view_to_drive)},
                          [](gpointer target, GClosure*) { delete static_cast<AutomationTarget*>(target); },
                          GConnectFlags(0));
}

}  // namespace hub::shell
