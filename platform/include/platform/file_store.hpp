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
// Errors are the system's codes (errno on POSIX, GetLastError on Windows) in
// std::system_category, but for not_a_regular_file(); platform::describe_os_error turns a
// system code into its text.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace hub::platform {

// Who may read a file that a write creates or replaces.
enum class FileAccess {
    owner_only,     // the user alone
    keep_existing,  // as the replaced file was; the user alone when there was none
};

// The failure of reading something that is neither a regular file nor a directory; its
// message is "not a regular file".
std::error_code not_a_regular_file();

std::error_code read_whole_file(const std::filesystem::path& path, std::string& bytes);

// Replaces the target's whole content. A target that is a link is followed, so the link
// stays and the file it names changes, or is created when it does not exist yet. A file
// that cannot be written fails as it would for a plain write.
std::error_code replace_file_contents(const std::filesystem::path& target, std::string_view bytes, FileAccess access);

// Fails as replace_file_contents would on a target that may not be written (a read-only file,
// a directory that takes no new file), without changing anything; a write can still fail
// later for what no check can foresee, such as a full disk.
std::error_code check_replaceable(const std::filesystem::path& target);

// The same with the content and the last-write time of `source`.
std::error_code replace_file_with_copy(const std::filesystem::path& source, const std::filesystem::path& target,
                                       FileAccess access);

// Copies the content and the last-write time of `source` into a new file that only the
// user can read. The copy is made complete under a temporary name of `source`'s writes
// beside the destination and then renamed, so the destination's name never shows a partial
// copy. Never replaces anything: a taken destination fails with std::errc::file_exists and
// stays as it was.
std::error_code copy_to_new_file(const std::filesystem::path& source, const std::filesystem::path& destination);

// The one path that every name of a file resolves to: the file that replace_file_contents
// (`path`) changes, named from the root with no link, "." or ".." left in its directories. A
// link as the last name is followed as that write follows it (to a file that may not exist
// yet, on POSIX); the file itself need not exist, its directory must. Fails when the
// directory cannot be resolved or the chain of links is too long; a write through `path`
// then fails too.
std::error_code resolve_file_path(const std::filesystem::path& path, std::filesystem::path& resolved);

// Removes one file, or a link itself; a directory is not removed.
std::error_code remove_file(const std::filesystem::path& path);

}  // namespace hub::platform
