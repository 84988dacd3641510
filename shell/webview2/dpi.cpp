/*
 * Makes the process DPI aware and turns logical sizes into physical ones. It prefers newer user32
 * functions looked up at run time and falls back to older calls where they are missing or fail.
 * window_dpi supplies the DPI that outer_size_for_client scales by.
 */
#include "webview2/dpi.hpp"

#include <cmath>

#include "webview2/library_function.hpp"
#include "webview2/owned_handles.hpp"

namespace hub::shell::webview {

namespace {

constexpr UINT kBaseDpi = 96;

// Newer than some systems the program runs on: looked up by name.
template <typename Function>
Function user32_function(const char* name) {
    // user32 is already loaded, since the program calls its functions directly, so a module handle
    // is enough and nothing has to be freed.
    return library_function<Function>(::GetModuleHandleW(L"user32.dll"), name);
}

}  // namespace

// Tries three levels, newest first, stopping at the first that succeeds: the per-monitor v2
// context, shcore's per-monitor awareness, then system-wide awareness.
void become_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 (Windows 10 1703 and later).
    const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
    if (auto set_context = user32_function<SetContext>("SetProcessDpiAwarenessContext")) {
        if (set_context(per_monitor_v2)) return;
    }
    using SetAwareness = HRESULT(WINAPI*)(int);
    const UniqueModule shcore(::LoadLibraryW(L"shcore.dll"));
    constexpr int kPerMonitorAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE (Windows 8.1)
    auto set_awareness = library_function<SetAwareness>(shcore.get(), "SetProcessDpiAwareness");
    if (set_awareness && SUCCEEDED(set_awareness(kPerMonitorAware))) return;
    ::SetProcessDPIAware();
}

// GetDpiForWindow answers per monitor. Where it is missing or returns 0, the desktop's horizontal
// DPI is used, and where even that is unavailable, 96.
UINT window_dpi(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    if (auto for_window = user32_function<GetDpiForWindow>("GetDpiForWindow")) {
        if (const UINT dpi = for_window(window)) return dpi;
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

// Scales the logical size, rounds to whole pixels, then grows the rectangle by the frame the
// window's current style needs, with no menu. For example, 800 by 600 at 144 DPI is scale 1.5, a
// client area of 1200 by 900, plus borders and title bar. Without the ForDpi call the frame is
// measured at the system DPI.
SIZE outer_size_for_client(HWND window, double width, double height, UINT dpi) {
    const double scale = static_cast<double>(dpi) / kBaseDpi;
    RECT rect{0, 0, static_cast<LONG>(std::lround(width * scale)), static_cast<LONG>(std::lround(height * scale))};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    auto adjust_for_dpi = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
    if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, extended, dpi)) {
        ::AdjustWindowRectEx(&rect, style, FALSE, extended);
    }
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace hub::shell::webview
