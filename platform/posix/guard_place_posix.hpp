#pragma once
// Where the single-instance guard lives on POSIX: a directory only this user may enter,
// holding the lock file and the socket. Every name in it is reached through the
// directory's descriptor, so the length of the directory's path never matters.

#include <sys/un.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "unique_fd.hpp"

namespace hub::platform {

struct GuardPlace {
    std::filesystem::path directory;
    UniqueFd descriptor;  // the directory itself, opened as a path
};

// $XDG_RUNTIME_DIR when it is the user's private directory; else the directory named
// `identifier` in the user's state directory ($XDG_STATE_HOME, else ~/.local/state), made
// private if it is new. Nothing when neither is a directory of this user that no one else
// may enter.
std::optional<GuardPlace> find_guard_place(std::string_view identifier);

// Opens the lock file, `<identifier>.lock`. A name held by something that is not a regular
// file this user may write (a directory, a link, another user's file) is passed over for
// the next of `.lock.1` to `.lock.3`: every launch passes over the same names and meets the
// same file. Nothing when no name serves or the system refuses.
std::optional<UniqueFd> open_guard_lock(const GuardPlace& place, std::string_view identifier);

// The address of the socket `name` in the place: its path, or when that is longer than a
// socket address holds, the same name through /proc/self/fd. Only for this process.
std::optional<sockaddr_un> guard_socket_address(const GuardPlace& place, const std::string& name);

// Frees `name` for a new socket; only the lock's holder calls it. A socket found there is a
// dead instance's and goes; anything else is moved, unchanged, into a new directory
// `<name>.aside-XXXXXX` beside it. False when the name cannot be freed.
bool free_socket_name(const GuardPlace& place, const std::string& name);

}  // namespace hub::platform
