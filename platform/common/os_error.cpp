#include "platform/os_error.hpp"

#include "os_error_text.hpp"

namespace hub::platform {

namespace {

enum class OwnError { not_a_regular_file = 1, timed_out };

class OwnErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "hub platform"; }
    std::string message(int value) const override {
        switch (static_cast<OwnError>(value)) {
        case OwnError::not_a_regular_file: return "not a regular file";
        case OwnError::timed_out: return "timed out";
        }
        return "unknown error " + std::to_string(value);
    }
};

std::error_code own_error(OwnError error) {
    static const OwnErrorCategory category;
    return {static_cast<int>(error), category};
}

}  // namespace

std::string with_os_error_code(std::string message, int code) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message + " (os error " + std::to_string(code) + ")";
}

std::string describe_error(const std::error_code& error) {
    if (error.category() == std::system_category()) return describe_os_error(error.value());
    // An errno value from the C library: its own text, never the system message that
    // happens to carry the same number (on Windows; on POSIX the two are one table).
    if (error.category() == std::generic_category()) return with_os_error_code(error.message(), error.value());
    // Our own categories carry their whole text.
    return error.message();
}

Failure os_failure(const std::error_code& error) { return Failure{describe_error(error), error}; }

Failure os_failure(int system_code) { return os_failure(std::error_code(system_code, std::system_category())); }

std::error_code not_a_regular_file() { return own_error(OwnError::not_a_regular_file); }

std::error_code timed_out() { return own_error(OwnError::timed_out); }

}  // namespace hub::platform
