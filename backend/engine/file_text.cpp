/*
 * Wraps platform file reads and std::filesystem calls to give UTF-8 file text, path text and
 * Unix-second times. Errors come back as nullopt, false or a Result failure instead of exceptions.
 * Times before 1970 clamp to 0.
 */
#include "engine/file_text.hpp"

#include <chrono>

#include "text/utf8.hpp"
#include "platform/file_store.hpp"
#include "platform/os_error.hpp"

namespace hub {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

template <typename Duration>
std::uint64_t seconds_not_before_1970(Duration since_epoch) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch).count();
    // floor rounds toward the past, so -0.5 s becomes -1, which then clamps to 0.
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

std::string os_error_text(const std::error_code& error) { return platform::describe_error(error); }

Result<std::string> read_text_file(const std::filesystem::path& path) {
    auto bytes = platform::read_whole_file(path);
    // A failed read passes through unchanged; only bytes that were read are checked for UTF-8.
    if (bytes && !utf8::is_valid(*bytes)) return fail("stream did not contain valid UTF-8");
    return bytes;
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    std::string_view bytes(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        // Valid characters are copied whole. Each byte that does not start a valid character
        // becomes one U+FFFD, so two stray bytes give two replacement characters.
        if (const auto decoded = utf8::decode_front(bytes)) {
            text.append(bytes.substr(0, decoded->length));
            bytes.remove_prefix(decoded->length);
        } else {
            text.append(kReplacementCharacter);
            bytes.remove_prefix(1);
        }
    }
    return text;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw, so a missing path and an unreadable one both give
    // false.
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status);
}

std::uint64_t current_unix_seconds() {
    return seconds_not_before_1970(std::chrono::system_clock::now().time_since_epoch());
}

std::uint64_t unix_seconds(std::filesystem::file_time_type time) {
    // file_clock has its own epoch, so the time is converted to system_clock before counting
    // seconds.
    return seconds_not_before_1970(std::chrono::file_clock::to_sys(time).time_since_epoch());
}

std::optional<std::filesystem::file_time_type> modified_time(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

}  // namespace hub
