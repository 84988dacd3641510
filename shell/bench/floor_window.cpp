// floor-window: the least a WebKitGTK window can be, as the floor the host is measured
// against. It loads a one-line page from a custom scheme, answers a raw script message
// with its own value, and lets WebKitWebDriver drive it with --automation. The line is
// the application's Chinese title, so the floor pays for a CJK font as the hub does.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

constexpr char kPage[] = "<!doctype html><meta charset=\"utf-8\"><h1>Mirecastle 工具 Hub</h1>";

WebKitWebView* the_view = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, std::strlen(kPage), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, std::strlen(kPage));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, message);
    return TRUE;
}

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer) { return the_view; }

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "floor-window");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const bool automation = argc > 1 && std::string(argv[1]) == "--automation";
    if (!gtk_init_check(nullptr, nullptr)) return 1;

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), nullptr);
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "raw", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::raw", G_CALLBACK(echo), nullptr);

    the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                            "is-controlled-by-automation", automation, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor-window");
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect_swapped(the_view, "close", G_CALLBACK(gtk_widget_destroy), window);
    webkit_web_view_load_uri(the_view, "floor://page/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
