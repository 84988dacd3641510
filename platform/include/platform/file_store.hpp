#pragma once
// Whole-file reads and writes for files that must never be left half written: a write
// goes to a temporary file beside the target, is flushed to disk and then renamed over the
// target, so a crash or a full disk leaves the old content or the new, never a mix. The
// temporary files are named as temporary_files.hpp says; each write first removes those of
// the same file that killed writers left behind.
//
// Only regular files are read: a directory fails with the system's "is a directory" error,
// anything else (a FIFO, a socket, a device) with not_a_regular_file(), without being opened
// in a way that could wait.
//
// A failure's code is the system's (errno on POSIX, GetLastError on Windows) in
// std::system_category, or not_a_regular_file() (os_error.hpp); a name that is taken where a
// new file is made compares equal to std::errc::file_exists.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

namespace hub::platform {

// Who may read a file that a write creates or replaces.
enum class FileAccess {
    owner_only,     // the user alone
    keep_existing,  // as the replaced file was; the user alone when there was none
};

Result<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the target's whole content. A target that is a link is followed, so the link
// stays and the file it names changes, or is created when it does not exist yet. A file
// that cannot be written fails as it would for a plain write.
Status replace_file_contents(const std::filesystem::path& target, std::string_view bytes, FileAccess access);

// Fails as replace_file_contents would on a target that may not be written (a read-only file,
// a directory that takes no new file), without changing anything; a write can still fail
// later for what no check can foresee, such as a full disk.
Status check_replaceable(const std::filesystem::path& target);

// The same with the content and the last-write time of `source`.
Status replace_file_with_copy(const std::filesystem::path& source, const std::filesystem::path& target,
                              FileAccess access);

// Copies the content and the last-write time of `source` into a new file that only the
// user can read. The copy is made complete under a temporary name of `source`'s writes
// beside the destination and then renamed, so the destination's name never shows a partial
// copy. Never replaces anything: a taken destination fails with std::errc::file_exists and
// stays as it was.
Status copy_to_new_file(const std::filesystem::path& source, const std::filesystem::path& destination);

// The one path that every name of a file resolves to: the file that replace_file_contents
// (`path`) changes, named from the root with no link, "." or ".." left in its directories. A
// link as the last name is followed as that write follows it (to a file that may not exist
// yet, on POSIX); the file itself need not exist, its directory must. Fails when the
// directory cannot be resolved or the chain of links is too long; a write through `path`
// then fails too.
Result<std::filesystem::path> resolve_file_path(const std::filesystem::path& path);

// Removes one file, or a link itself; a directory is not removed.
Status remove_file(const std::filesystem::path& path);

}  // namespace hub::platform
