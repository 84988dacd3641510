#pragma once
// Everything fixed at build time that the host needs to start the application.

#include <string>
#include <vector>

#include "context/semver.hpp"
#include "context/ui_file_table.hpp"
#include "context/window_icon.hpp"
#include "context/window_permissions.hpp"

namespace hub::shell {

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
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorated = true;
    bool maximized = false;
    bool fullscreen = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool zoom_hotkeys = false;
    bool developer_tools = false;
    bool incognito = false;
    bool menu_bar = false;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;  // reverse-domain; names the per-user data folder
    std::vector<WindowSettings> windows;
    std::vector<std::string> deep_link_schemes;
    bool content_security_policy = false;
    bool isolation = false;
    bool global_host_api = false;
};

struct AppIdentity {
    std::string product_name;
    SemVer version;
    std::string package_name;
    std::string description;
    std::string authors;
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
