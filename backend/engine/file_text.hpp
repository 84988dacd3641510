#pragma once
// Reading files as UTF-8 text, file times in seconds, and paths as text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "result/result.hpp"

namespace hub {

// The system's text for a failed file operation: "<message> (os error <code>)"; an error of
// our own (a file that is not a regular file) gives its message alone.
std::string os_error_text(const std::error_code& error);

// The whole file, which must be valid UTF-8; the failure text is the cause alone.
Result<std::string> read_text_file(const std::filesystem::path& path);

// The text of file names and paths: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Whether the path's metadata can be read (links followed): a directory exists too.
bool path_exists(const std::filesystem::path& path);

// Whole seconds since 1970-01-01 00:00 UTC, rounded down; 0 before 1970.
std::uint64_t current_unix_seconds();
std::uint64_t unix_seconds(std::filesystem::file_time_type time);

// The last-write time, links followed; nullopt when it cannot be read.
std::optional<std::filesystem::file_time_type> modified_time(const std::filesystem::path& path);

}  // namespace hub
