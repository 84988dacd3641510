#pragma once
// The window's icons: the context's 32 x 32 image for the title bar, and the executable's
// icon group 32512 (all sizes) for the taskbar and Alt+Tab, where the program has one.

#include "context/window_icon.hpp"
#include "webview2/owned_handles.hpp"

namespace hub::shell::webview {

struct WindowIcons {
    UniqueIcon small;
    UniqueIcon big;
};

// Icons that fail to be made stay null: the window then shows the system's default.
WindowIcons make_window_icons(const WindowIcon& image);

}  // namespace hub::shell::webview
