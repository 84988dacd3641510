#pragma once
// What each system's file code gives the whole-file functions that are written once
// (file_store.cpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_store.hpp"

namespace hub::platform {

// A last-write time as the system keeps it, whole: seconds and nanoseconds since the
// system's own epoch (1970 on POSIX, 1601 on Windows), read and written by the same system.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

struct FileContent {
    std::string bytes;
    FileTime modified;
};

// A regular file's bytes and last-write time (see file_store.hpp for what else fails).
Result<FileContent> read_file_content(const std::filesystem::path& path);

// replace_file_contents, with `modified` as the new file's last-write time when given.
Status replace_through_temporary(const std::filesystem::path& target, std::string_view bytes, FileAccess access,
                                 const FileTime* modified);

// Makes a temporary file of `file_name`'s writes in `directory` through `create`, which makes
// the file at the path it is given and fails with std::errc::file_exists where the name is
// taken: the stale temporaries are removed first, then `create` goes through fresh names
// until one is free.
Status create_temporary_file(const std::filesystem::path& directory, const std::filesystem::path& file_name,
                             const std::function<Status(const std::filesystem::path&)>& create);

// The directory that holds `path`: "." for a bare name.
std::filesystem::path directory_of(const std::filesystem::path& path);

}  // namespace hub::platform
