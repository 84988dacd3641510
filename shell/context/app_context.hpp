#pragma once
// Everything fixed at build time that the host needs to start the application.

#include <string>
#include <vector>

#include "context/semver.hpp"
#include "context/ui_file_table.hpp"
#include "context/window_icon.hpp"
#include "context/window_permissions.hpp"

namespace hub::shell {

// A window's settings. Both engines honour each one whose comment names no engine. Every
// engine makes its windows without a menu bar and keeps the web view's data between runs,
// so no setting says so.
struct WindowSettings {
    std::string label;
    std::string url;  // a file of the embedded interface
    std::string title;
    double width = 800.0;   // logical pixels
    double height = 600.0;
    bool create_at_start = true;
    bool visible = true;
    bool focused = true;
    bool resizable = true;
    bool maximizable = true;  // webview2 only: a GTK window has no such property
    bool minimizable = true;  // webview2 only, likewise
    bool closable = true;
    bool decorated = true;
    bool maximized = false;
    bool fullscreen = false;  // webkitgtk only
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool zoom_hotkeys = false;  // webview2 only: WebKitGTK has no zoom shortcuts of its own
    bool developer_tools = false;
};

// The host adds no content-security policy, puts nothing between the page and the host (no
// isolation frame) and injects no global host API object into the page: no setting asks.
struct AppConfig {
    std::string product_name;  // the name the desktop shows for the URL-scheme handler
    std::string identifier;    // reverse-domain; names the per-user data folder
    std::vector<WindowSettings> windows;
    std::vector<std::string> deep_link_schemes;
};

// What the host tells about itself: to the page (the application-information operations),
// in the fatal error's box, to a WebDriver session.
struct AppIdentity {
    std::string product_name;
    SemVer version;
    std::string package_name;  // webkitgtk only: the name a WebDriver session reports
};

struct AppContext {
    AppConfig config;
    const UiFileTable* ui_files;
    WindowIcon default_window_icon;
    AppIdentity identity;
    WindowPermissions permissions;
};

// Assembles the context from literals; a broken literal is a fatal error.
AppContext build_app_context(const UiFileTable& ui_files);

}  // namespace hub::shell
