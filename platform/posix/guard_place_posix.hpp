#pragma once
// Where the single-instance guard lives on POSIX: a directory only this user may enter,
// holding the lock file and the socket. Every name in it is reached through the
// directory's descriptor, so the length of the directory's path never matters.

#include <sys/un.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

struct GuardPlace {
    std::filesystem::path directory;
    UniqueFd descriptor;  // the directory itself, opened as a path
};

// A directory the guard may live in.
struct GuardPlaceCandidate {
    std::filesystem::path directory;
    bool made_if_missing = false;  // made, with its missing parents, private to the user
};

// Where the guard may live, in the order every launch of the user tries them, whatever its
// environment holds (XDG_RUNTIME_DIR and XDG_STATE_HOME are not read, so that a launch with
// them and one without meet): the user's runtime directory /run/user/<uid>, then the
// directory `identifier` in the state directory of the user's home, ~/.local/state (HOME,
// else the home the user database names), where no other user can make a name first.
std::vector<GuardPlaceCandidate> guard_place_candidates(std::string_view identifier);

// The candidate's directory (a link there is not followed), made first if it may be, when
// this user owns it and no one else may enter it. Else the failure tells what is wrong.
Result<GuardPlace> open_guard_place(const GuardPlaceCandidate& candidate);

// Opens the lock file, `<identifier>.lock`. A name held by something that is not a regular
// file this user may write (a directory, a link, a FIFO, another user's file) is passed over
// for the next of `.lock.1` to `.lock.3`: every launch passes over the same names and meets
// the same file. Fails when no name serves or the system refuses, telling which.
Result<UniqueFd> open_guard_lock(const GuardPlace& place, std::string_view identifier);

// The address of the socket `name` in the place: its path, or when that is longer than a
// socket address holds, the same name through /proc/self/fd. Only for this process.
std::optional<sockaddr_un> guard_socket_address(const GuardPlace& place, const std::string& name);

// Frees `name` for a new socket; only the lock's holder calls it. A socket found there is a
// dead instance's and goes; anything else is moved, unchanged, into a new directory
// `<name>.aside-XXXXXX` beside it. False when the name cannot be freed.
bool free_socket_name(const GuardPlace& place, const std::string& name);

}  // namespace hub::platform
