/*
 * Turns Windows error codes into text and failures: the system's message table supplies the
 * wording, and the last-error forms read GetLastError at the call.
 */
#include "platform/os_error.hpp"

#include <windows.h>

#include "os_error_text.hpp"
#include "platform/wide_text.hpp"

namespace hub::platform {

std::string describe_os_error(int code) {
    wchar_t buffer[512];
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(code), 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    // A code the system has no message for reads as "Unknown error"; the code is passed along
    // either way.
    return with_os_error_code(length ? utf8_from_wide(std::wstring_view(buffer, length)) : "Unknown error", code);
}

std::string describe_last_os_error() { return describe_os_error(static_cast<int>(::GetLastError())); }

Failure last_os_failure() { return os_failure(static_cast<int>(::GetLastError())); }

}  // namespace hub::platform
