/*
 * Finds and opens the directory that holds the single-instance guard's lock file and socket.
 * guard_place_candidates lists the places in a fixed order, and open_guard_place makes the home
 * candidate if it may, then accepts a directory only when this user owns it and others are shut
 * out. The GuardPlace it returns carries that directory's descriptor. open_guard_lock,
 * free_socket_name and the /proc fallback of guard_socket_address reach names relative to that
 * descriptor, so a swap of the path afterwards does not redirect them.
 */
#include "guard_place_posix.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os_error.hpp"
#include "platform/user_locations.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

// The plain name plus `.1` to `.3`; every launch must try the same count to meet the same file.
constexpr int kLockNames = 4;

// The directory at `path` itself (a link there is not followed), when this user owns it
// and no one else may enter it.
Result<UniqueFd> open_private_directory(const fs::path& path) {
    // O_PATH allows fstat and the *at calls without read permission; O_NOFOLLOW makes a link here
    // fail with ELOOP.
    UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.open()) return last_os_failure();
    struct stat info{};
    if (::fstat(fd.get(), &info) != 0) return last_os_failure();
    if (info.st_uid != ::getuid()) return fail("owned by another user");
    // Any group or other bit fails, e.g. 0750 fails and 0700 passes.
    if ((info.st_mode & 077) != 0) return fail("others may enter it");
    return fd;
}

// HOME, else the home directory the user database names.
std::optional<fs::path> home_directory() {
    const auto home = environment_variable("HOME");
    // A relative or empty HOME is ignored.
    if (home && !home->empty() && (*home)[0] == '/') return fs::path(*home);
    // A database entry too large for this buffer makes getpwuid_r fail, giving no home.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return fs::path(found->pw_dir);
}

// Makes every missing directory of `path`, each private to the user as the state
// directory's rules ask.
Status make_directories(const fs::path& path) {
    fs::path prefix;
    for (const auto& part : path) {
        prefix /= part;
        // For "/h/u/.local/state/id", each prefix from "/" on is made. An existing one is accepted
        // even if it is not a directory; open_private_directory then rejects it.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return last_os_failure();
    }
    return {};
}

// Errors meaning the name is held by something unusable, so the next name is tried instead of
// failing.
bool passed_over(int error) {
    return error == ELOOP || error == EISDIR || error == EACCES || error == EPERM || error == ENXIO ||
           error == ETXTBSY || error == EOPNOTSUPP || error == ENOTDIR;
}

}  // namespace

std::vector<GuardPlaceCandidate> guard_place_candidates(std::string_view identifier) {
    // The runtime directory is never made here; it must already exist.
    std::vector<GuardPlaceCandidate> candidates{{fs::path("/run/user") / std::to_string(::getuid()), false}};
    if (auto home = home_directory()) {
        candidates.push_back({*home / ".local" / "state" / std::string(identifier), true});
    }
    return candidates;
}

Result<GuardPlace> open_guard_place(const GuardPlaceCandidate& candidate) {
    if (candidate.made_if_missing) HUB_TRY(make_directories(candidate.directory));
    auto fd = open_private_directory(candidate.directory);
    if (!fd) return fd.failure();
    return GuardPlace{candidate.directory, std::move(*fd)};
}

Result<UniqueFd> open_guard_lock(const GuardPlace& place, std::string_view identifier) {
    const std::string first_name = std::string(identifier) + ".lock";
    for (int i = 0; i < kLockNames; ++i) {
        std::string name = first_name;
        // i = 1 gives "<identifier>.lock.1".
        if (i > 0) name += "." + std::to_string(i);
        UniqueFd fd(::openat(place.descriptor.get(), name.c_str(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd.open()) {
            if (passed_over(errno)) continue;
            return fail(name + ": " + describe_last_os_error());
        }
        struct stat info{};
        // A FIFO or device that did open is closed here and its name passed over.
        if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) return fd;
    }
    return fail("something other than a lock file stands at " + first_name + " and at each of its alternatives .lock.1 to "
                ".lock." + std::to_string(kLockNames - 1));
}

std::optional<sockaddr_un> guard_socket_address(const GuardPlace& place, const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (place.directory / name).native();
    if (path.size() >= sizeof address.sun_path) {
        // A name reached through the already opened descriptor stays short, however long the
        // directory's path is.
        path = "/proc/self/fd/" + std::to_string(place.descriptor.get()) + "/" + name;
        if (path.size() >= sizeof address.sun_path) return std::nullopt;
    }
    // The size check above leaves room for the terminating NUL copied here.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool free_socket_name(const GuardPlace& place, const std::string& name) {
    const int directory = place.descriptor.get();
    struct stat info{};
    // An absent name is free; any other stat failure is not.
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISSOCK(info.st_mode)) return ::unlinkat(directory, name.c_str(), 0) == 0 || errno == ENOENT;
    std::string aside = (place.directory / (name + ".aside-XXXXXX")).native();
    // mkdtemp fills in the XXXXXX in place, and the moved entry keeps its name inside.
    if (!::mkdtemp(aside.data())) return false;
    return ::renameat(directory, name.c_str(), AT_FDCWD, (aside + "/" + name).c_str()) == 0;
}

}  // namespace hub::platform
