#pragma once
// Sharp text on every monitor: the process is per-monitor DPI aware (set at run time, since
// the manifest carries no DPI setting), and sizes in logical pixels are scaled by the DPI of
// the monitor a window is on.

#include <windows.h>

namespace hub::shell::webview {

// Before the first window: per-monitor (v2) awareness where the system has it, else the
// best the system offers.
void become_dpi_aware();

// The window's DPI (96 is 100 %).
UINT window_dpi(HWND window);

// The outer size of `window` whose client area is `width` by `height` logical pixels at `dpi`.
SIZE outer_size_for_client(HWND window, double width, double height, UINT dpi);

}  // namespace hub::shell::webview
