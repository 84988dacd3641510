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

#include "platform/user_locations.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

constexpr int kLockNames = 4;

// The directory at `path` itself (a link there is not followed), when this user owns it
// and no one else may enter it.
std::optional<UniqueFd> open_private_directory(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.open()) return std::nullopt;
    struct stat info{};
    if (::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        return std::nullopt;
    }
    return fd;
}

std::optional<fs::path> absolute_variable(const char* name) {
    auto value = environment_variable(name);
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return fs::path(*value);
}

// HOME, else the home directory the user database names.
std::optional<fs::path> home_directory() {
    if (auto home = absolute_variable("HOME")) return home;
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
bool make_directories(const fs::path& path) {
    fs::path prefix;
    for (const auto& part : path) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::optional<fs::path> state_directory() {
    if (auto state = absolute_variable("XDG_STATE_HOME")) return state;
    if (auto home = home_directory()) return *home / ".local" / "state";
    return std::nullopt;
}

bool passed_over(int error) {
    return error == ELOOP || error == EISDIR || error == EACCES || error == EPERM || error == ENXIO ||
           error == ETXTBSY || error == EOPNOTSUPP || error == ENOTDIR;
}

}  // namespace

std::optional<GuardPlace> find_guard_place(std::string_view identifier) {
    if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) {
        if (auto fd = open_private_directory(*runtime)) return GuardPlace{*runtime, std::move(*fd)};
    }
    // Under the user's own home, where no other user can make the name first.
    const auto state = state_directory();
    if (!state || !make_directories(*state)) return std::nullopt;
    const fs::path directory = *state / std::string(identifier);
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (auto fd = open_private_directory(directory)) return GuardPlace{directory, std::move(*fd)};
    return std::nullopt;
}

std::optional<UniqueFd> open_guard_lock(const GuardPlace& place, std::string_view identifier) {
    for (int i = 0; i < kLockNames; ++i) {
        std::string name = std::string(identifier) + ".lock";
        if (i > 0) name += "." + std::to_string(i);
        UniqueFd fd(::openat(place.descriptor.get(), name.c_str(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd.open()) {
            if (passed_over(errno)) continue;
            return std::nullopt;
        }
        struct stat info{};
        if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) return fd;
    }
    return std::nullopt;
}

std::optional<sockaddr_un> guard_socket_address(const GuardPlace& place, const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (place.directory / name).native();
    if (path.size() >= sizeof address.sun_path) {
        path = "/proc/self/fd/" + std::to_string(place.descriptor.get()) + "/" + name;
        if (path.size() >= sizeof address.sun_path) return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool free_socket_name(const GuardPlace& place, const std::string& name) {
    const int directory = place.descriptor.get();
    struct stat info{};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISSOCK(info.st_mode)) return ::unlinkat(directory, name.c_str(), 0) == 0 || errno == ENOENT;
    std::string aside = (place.directory / (name + ".aside-XXXXXX")).native();
    if (!::mkdtemp(aside.data())) return false;
    return ::renameat(directory, name.c_str(), AT_FDCWD, (aside + "/" + name).c_str()) == 0;
}

}  // namespace hub::platform
