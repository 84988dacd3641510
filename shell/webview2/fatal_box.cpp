#include "webview2/fatal_box.hpp"

#include <windows.h>

#include <atomic>
#include <string_view>

#include "base/fatal.hpp"
#include "platform/wide_text.hpp"

namespace hub::shell::webview {

namespace {

std::wstring box_title;
std::atomic<bool> showing{false};

void show(std::string_view message) {
    showing = true;
    const std::wstring text = platform::wide_from_utf8(message);
    // Task-modal: the thread's windows are disabled, so the window cannot be closed behind it.
    ::MessageBoxW(nullptr, text.c_str(), box_title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace

void show_fatal_errors_in_box(std::string title) {
    box_title = platform::wide_from_utf8(title);
    set_fatal_notice(show);
}

bool fatal_error_showing() { return showing; }

}  // namespace hub::shell::webview
