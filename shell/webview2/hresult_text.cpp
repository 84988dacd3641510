/*
 * Formats an HRESULT as eight hex digits, adding the system's message text only when its facility
 * is Win32.
 */
#include "webview2/hresult_text.hpp"

#include <cstdio>

#include "platform/os_error.hpp"

namespace hub::shell::webview {

std::string describe_hresult(HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    if (HRESULT_FACILITY(result) != FACILITY_WIN32) return code;
    return std::string(code) + " (" + platform::describe_os_error(HRESULT_CODE(result)) + ")";
}

}  // namespace hub::shell::webview
