#pragma once
// Test helper: a fresh temporary directory, removed with everything in it at the end.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace hub::test_support {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // `relative` is UTF-8 text.
    std::filesystem::path operator/(std::string_view relative) const;

    // Writes `bytes` to the file at `relative`, creating missing directories; gives its path.
    std::filesystem::path write(std::string_view relative, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// The file time of a moment given in seconds since 1970, for setting last-write times.
std::filesystem::file_time_type file_time_at(std::int64_t unix_seconds);

// The names of the entries in a directory.
std::set<std::string> entry_names(const std::filesystem::path& directory);

// The whole file's bytes; empty when it cannot be read.
std::string read_bytes(const std::filesystem::path& path);

}  // namespace hub::test_support
