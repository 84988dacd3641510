/*
 * Lists the host operations granted to the page as "module:operation" strings, grouped by module,
 * with each group's comment giving its count. The modules are app, event, image, menu, path,
 * resources, tray, webview, window, deep-link and shell.
 */
#include "context/host_operations.hpp"

namespace hub::shell {

// The array size must equal the number of entries: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28 + 1 + 1 =
// 94. With fewer initializers it still compiles, and the remaining slots become empty
// string_views; with more it fails to compile. Adding or removing an operation therefore means
// changing both this size and its group's count.
const std::array<std::string_view, 94> kGrantedHostOperations{
    // application information (8)
    "app:name", "app:version", "app:identifier", "app:host_version", "app:bundle_type",
    "app:supports_multiple_windows", "app:register_listener", "app:remove_listener",
    // events (4)
    "event:listen", "event:unlisten", "event:emit", "event:emit_to",
    // images (5)
    "image:new", "image:from_bytes", "image:from_path", "image:rgba", "image:size",
    // menus (22)
    "menu:new", "menu:append", "menu:prepend", "menu:insert", "menu:remove", "menu:remove_at",
    "menu:items", "menu:get", "menu:popup", "menu:create_default", "menu:set_as_app_menu",
    "menu:set_as_window_menu", "menu:text", "menu:set_text", "menu:is_enabled", "menu:set_enabled",
    "menu:set_accelerator", "menu:set_as_windows_menu_for_nsapp", "menu:set_as_help_menu_for_nsapp",
    "menu:is_checked", "menu:set_checked", "menu:set_icon",
    // paths (8)
    "path:resolve_directory", "path:resolve", "path:normalize", "path:join", "path:dirname",
    "path:extname", "path:basename", "path:is_absolute",
    // resources (1)
    "resources:close",
    // tray (12)
    "tray:new", "tray:get_by_id", "tray:remove_by_id", "tray:set_icon", "tray:set_menu",
    "tray:set_tooltip", "tray:set_title", "tray:set_visible", "tray:set_temp_dir_path",
    "tray:set_icon_as_template", "tray:set_show_menu_on_left_click", "tray:set_menu_on_left_click",
    // web views (4)
    "webview:list", "webview:position", "webview:size", "webview:toggle_devtools",
    // windows (28)
    "window:list", "window:scale_factor", "window:inner_position", "window:outer_position",
    "window:inner_size", "window:outer_size", "window:is_fullscreen", "window:is_minimized",
    "window:is_maximized", "window:is_focused", "window:is_decorated", "window:is_resizable",
    "window:is_maximizable", "window:is_minimizable", "window:is_closable", "window:is_visible",
    "window:is_enabled", "window:is_always_on_top", "window:title", "window:current_monitor",
    "window:primary_monitor", "window:monitor_from_point", "window:available_monitors",
    "window:cursor_position", "window:theme", "window:activity_name", "window:scene_identifier",
    "window:toggle_maximize_from_drag",
    // deep links (1)
    "deep-link:get_current",
    // shell (1)
    "shell:open",
};

}  // namespace hub::shell
