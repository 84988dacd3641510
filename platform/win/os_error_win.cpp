#include "platform/os_error.hpp"

#include <windows.h>

#include "platform/wide_text.hpp"

namespace hub::platform {

namespace {

std::string with_code(std::string text, int code) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::string describe_os_error(int code) {
    wchar_t buffer[512];
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(code), 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    return with_code(length ? utf8_from_wide(std::wstring_view(buffer, length)) : "Unknown error", code);
}

std::string describe_last_os_error() { return describe_os_error(static_cast<int>(::GetLastError())); }

std::string describe_error(const std::error_code& error) {
    if (error.category() == std::system_category()) return describe_os_error(error.value());
    // An errno value from the C library: its own text, never the system message that
    // happens to carry the same number. Our own categories carry their whole text.
    if (error.category() == std::generic_category()) return with_code(error.message(), error.value());
    return error.message();
}

}  // namespace hub::platform
