#include "platform/file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "file_store_system.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

// A file created for writing that is removed again unless it is kept.
class NewFile {
public:
    NewFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (fd_.open()) (void)fd_.close();
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_.get(); }
    const fs::path& path() const { return path_; }
    Status close() { return fd_.close(); }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    UniqueFd fd_;
    bool kept_ = false;
};

FileTime file_time(const timespec& time) { return {time.tv_sec, time.tv_nsec}; }

timespec system_time(const FileTime& time) {
    return {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
}

Status read_all(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return {};
        } else if (errno != EINTR) {
            return last_os_failure();
        }
    }
}

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            return last_os_failure();
        }
    }
    return {};
}

Status regular_file_kind(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return {};
    return os_failure(S_ISDIR(info.st_mode) ? std::error_code(EISDIR, std::system_category()) : not_a_regular_file());
}

// Writes the bytes, sets the last-write time when given, and flushes all to disk.
Status fill_and_flush(NewFile& file, std::string_view bytes, const FileTime* modified) {
    HUB_TRY(write_all(file.fd(), bytes));
    if (modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, system_time(*modified)};
        if (::futimens(file.fd(), times) != 0) return last_os_failure();
    }
    if (::fsync(file.fd()) != 0) return last_os_failure();
    return file.close();
}

// A link as the target is followed, so the link itself survives the rename; so is a link to
// a file that does not exist yet, which a plain write would create. A relative link is read
// from the directory that holds it. A chain longer than the system follows fails as a plain
// write does (ELOOP).
Result<fs::path> followed_target(const fs::path& target) {
    constexpr int kMaxLinks = 40;  // Linux's own limit for one path
    fs::path followed = target;
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code error;
        const fs::path next = fs::read_symlink(followed, error);
        if (error) return followed;  // not a link (or gone): this is the file to replace
        followed = next.is_absolute() ? next : followed.parent_path() / next;
    }
    return os_failure(ELOOP);
}

// A new temporary file of `file_name`'s writes in `directory`, made in place in `file`.
Status create_temporary(const fs::path& directory, const fs::path& file_name, std::optional<NewFile>& file) {
    return create_temporary_file(directory, file_name, [&](const fs::path& candidate) -> Status {
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return last_os_failure();
        file.emplace(candidate, fd);
        return {};
    });
}

void flush_directory(const fs::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.open()) ::fsync(fd.get());
}

// The rename would succeed on a file the user made read-only; a plain write would not. The
// directory must take the temporary file.
Status check_writable(const fs::path& target, const struct stat* existing) {
    if (existing && S_ISREG(existing->st_mode) && ::access(target.c_str(), W_OK) != 0) return last_os_failure();
    if (::access(directory_of(target).c_str(), W_OK | X_OK) != 0) return last_os_failure();
    return {};
}

}  // namespace

// Only a regular file is read. Its type is checked before it is opened, since opening a FIFO
// waits for a writer and opening a device may act on it, and again on what was opened, which
// is opened without waiting in case the path was swapped meanwhile.
Result<FileContent> read_file_content(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_os_failure();
    HUB_TRY(regular_file_kind(info));
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.open()) return last_os_failure();
    if (::fstat(fd.get(), &info) != 0) return last_os_failure();
    HUB_TRY(regular_file_kind(info));
    FileContent content;
    content.modified = file_time(info.st_mtim);
    HUB_TRY(read_all(fd.get(), content.bytes));
    return content;
}

Status replace_through_temporary(const fs::path& requested, std::string_view bytes, FileAccess access,
                                 const FileTime* modified) {
    const auto target = followed_target(requested);
    if (!target) return target.failure();
    struct stat existing {};
    const bool exists = ::stat(target->c_str(), &existing) == 0;
    HUB_TRY(check_writable(*target, exists ? &existing : nullptr));

    std::optional<NewFile> temporary;
    HUB_TRY(create_temporary(directory_of(*target), target->filename(), temporary));
    const bool keep = access == FileAccess::keep_existing && exists && S_ISREG(existing.st_mode);
    if (::fchmod(temporary->fd(), keep ? (existing.st_mode & 07777) : 0600) != 0) return last_os_failure();
    if (keep) {
        // Best effort: keeps the file its owner's when someone else (root) writes it.
        [[maybe_unused]] const int ignored = ::fchown(temporary->fd(), existing.st_uid, existing.st_gid);
    }
    HUB_TRY(fill_and_flush(*temporary, bytes, modified));
    if (::rename(temporary->path().c_str(), target->c_str()) != 0) return last_os_failure();
    temporary->keep();
    flush_directory(directory_of(*target));
    return {};
}

Status check_replaceable(const fs::path& requested) {
    const auto target = followed_target(requested);
    if (!target) return target.failure();
    struct stat existing {};
    const bool exists = ::stat(target->c_str(), &existing) == 0;
    return check_writable(*target, exists ? &existing : nullptr);
}

Status copy_to_new_file(const fs::path& source, const fs::path& destination) {
    // A name seen taken fails before any copying; the rename below still never replaces.
    struct stat taken {};
    if (::lstat(destination.c_str(), &taken) == 0) return os_failure(EEXIST);
    const auto content = read_file_content(source);
    if (!content) return content.failure();
    std::optional<NewFile> copy;
    HUB_TRY(create_temporary(directory_of(destination), source.filename(), copy));
    if (::fchmod(copy->fd(), 0600) != 0) return last_os_failure();
    HUB_TRY(fill_and_flush(*copy, content->bytes, &content->modified));
    // Complete and timed, the copy takes its name, unless that name is taken meanwhile.
    if (::renameat2(AT_FDCWD, copy->path().c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
        copy->keep();
    } else if (errno != EINVAL && errno != ENOSYS) {
        return last_os_failure();
    } else if (::link(copy->path().c_str(), destination.c_str()) != 0) {
        // A file system without that rename: a second name never replaces either, and the
        // temporary name goes when `copy` does.
        return last_os_failure();
    }
    flush_directory(directory_of(destination));
    return {};
}

Result<fs::path> resolve_file_path(const fs::path& path) {
    const auto target = followed_target(path);
    if (!target) return target.failure();
    const fs::path name = target->filename();
    if (name.empty() || name == "." || name == "..") return os_failure(EISDIR);
    char* directory = ::realpath(directory_of(*target).c_str(), nullptr);
    if (!directory) return last_os_failure();
    fs::path resolved = fs::path(directory) / name;
    std::free(directory);
    return resolved;
}

Status remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return last_os_failure();
    return {};
}

}  // namespace hub::platform
