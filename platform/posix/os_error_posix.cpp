#include "platform/os_error.hpp"

#include <cerrno>
#include <cstring>

namespace hub::platform {

std::string describe_os_error(int code) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    std::string text = message ? message : "Unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

std::string describe_last_os_error() { return describe_os_error(errno); }

std::string describe_error(const std::error_code& error) {
    // Here the system's codes are errno values: both categories read the same table.
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        return describe_os_error(error.value());
    }
    // Our own categories carry their whole text.
    return error.message();
}

}  // namespace hub::platform
