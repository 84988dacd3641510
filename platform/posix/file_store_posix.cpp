#include "platform/file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/processes.hpp"
#include "platform/temporary_files.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::system_category()}; }

// A file created for writing that is removed again unless it is kept.
class NewFile {
public:
    NewFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (fd_.open()) fd_.close();
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_.get(); }
    const fs::path& path() const { return path_; }
    std::error_code close() { return fd_.close(); }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    UniqueFd fd_;
    bool kept_ = false;
};

struct FileContent {
    std::string bytes;
    timespec modified{};
};

std::error_code read_all(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return {};
        } else if (errno != EINTR) {
            return last_error();
        }
    }
}

std::error_code write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            return last_error();
        }
    }
    return {};
}

std::error_code kind_error(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return {};
    return S_ISDIR(info.st_mode) ? std::error_code(EISDIR, std::system_category()) : not_a_regular_file();
}

// Only a regular file is read. Its type is checked before it is opened, since opening a FIFO
// waits for a writer and opening a device may act on it, and again on what was opened, which
// is opened without waiting in case the path was swapped meanwhile.
std::error_code read_content(const fs::path& path, FileContent& content) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_error();
    if (auto error = kind_error(info)) return error;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.open()) return last_error();
    if (::fstat(fd.get(), &info) != 0) return last_error();
    if (auto error = kind_error(info)) return error;
    content.modified = info.st_mtim;
    return read_all(fd.get(), content.bytes);
}

// Writes the bytes, sets the last-write time when given, and flushes all to disk.
std::error_code fill_and_flush(NewFile& file, std::string_view bytes, const timespec* modified) {
    if (auto error = write_all(file.fd(), bytes)) return error;
    if (modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (::futimens(file.fd(), times) != 0) return last_error();
    }
    if (::fsync(file.fd()) != 0) return last_error();
    return file.close();
}

// A link as the target is followed, so the link itself survives the rename; so is a link to
// a file that does not exist yet, which a plain write would create. A relative link is read
// from the directory that holds it. A chain longer than the system follows fails as a plain
// write does (ELOOP).
std::error_code followed_target(const fs::path& target, fs::path& followed) {
    constexpr int kMaxLinks = 40;  // Linux's own limit for one path
    followed = target;
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code error;
        const fs::path next = fs::read_symlink(followed, error);
        if (error) return {};  // not a link (or gone): this is the file to replace
        followed = next.is_absolute() ? next : followed.parent_path() / next;
    }
    return {ELOOP, std::system_category()};
}

fs::path directory_of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// A new temporary file of `file_name`'s writes in `directory`, after the ones that killed
// writers left there are cleared away.
std::optional<NewFile> create_temporary(const fs::path& directory, const fs::path& file_name, std::error_code& error) {
    static std::atomic<std::uint64_t> counter{0};
    remove_stale_temporaries(directory, file_name);
    const std::string name = file_name.string();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = directory / temporary_file_name(name, current_process_id(), counter++);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return std::optional<NewFile>(std::in_place, std::move(candidate), fd);
        if (errno != EEXIST) {
            error = last_error();
            return std::nullopt;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

void flush_directory(const fs::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.open()) ::fsync(fd.get());
}

// The rename would succeed on a file the user made read-only; a plain write would not. The
// directory must take the temporary file.
std::error_code check_writable(const fs::path& target, const struct stat* existing) {
    if (existing && S_ISREG(existing->st_mode) && ::access(target.c_str(), W_OK) != 0) return last_error();
    if (::access(directory_of(target).c_str(), W_OK | X_OK) != 0) return last_error();
    return {};
}

std::error_code replace_atomically(const fs::path& requested, std::string_view bytes, FileAccess access,
                                   const timespec* modified) {
    fs::path target;
    if (auto error = followed_target(requested, target)) return error;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (auto error = check_writable(target, exists ? &existing : nullptr)) return error;

    std::error_code error;
    auto temporary = create_temporary(directory_of(target), target.filename(), error);
    if (!temporary) return error;
    const bool keep = access == FileAccess::keep_existing && exists && S_ISREG(existing.st_mode);
    if (::fchmod(temporary->fd(), keep ? (existing.st_mode & 07777) : 0600) != 0) return last_error();
    if (keep) {
        // Best effort: keeps the file its owner's when someone else (root) writes it.
        [[maybe_unused]] const int ignored = ::fchown(temporary->fd(), existing.st_uid, existing.st_gid);
    }
    if (auto failure = fill_and_flush(*temporary, bytes, modified)) return failure;
    if (::rename(temporary->path().c_str(), target.c_str()) != 0) return last_error();
    temporary->keep();
    flush_directory(directory_of(target));
    return {};
}

}  // namespace

std::error_code read_whole_file(const fs::path& path, std::string& bytes) {
    FileContent content;
    auto error = read_content(path, content);
    bytes = std::move(content.bytes);
    return error;
}

std::error_code check_replaceable(const fs::path& requested) {
    fs::path target;
    if (auto error = followed_target(requested, target)) return error;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    return check_writable(target, exists ? &existing : nullptr);
}

std::error_code replace_file_contents(const fs::path& target, std::string_view bytes, FileAccess access) {
    return replace_atomically(target, bytes, access, nullptr);
}

std::error_code replace_file_with_copy(const fs::path& source, const fs::path& target, FileAccess access) {
    FileContent content;
    if (auto error = read_content(source, content)) return error;
    return replace_atomically(target, content.bytes, access, &content.modified);
}

std::error_code copy_to_new_file(const fs::path& source, const fs::path& destination) {
    // A name seen taken fails before any copying; the rename below still never replaces.
    struct stat taken {};
    if (::lstat(destination.c_str(), &taken) == 0) return {EEXIST, std::system_category()};
    FileContent content;
    if (auto error = read_content(source, content)) return error;
    std::error_code error;
    auto copy = create_temporary(directory_of(destination), source.filename(), error);
    if (!copy) return error;
    if (::fchmod(copy->fd(), 0600) != 0) return last_error();
    if (auto failure = fill_and_flush(*copy, content.bytes, &content.modified)) return failure;
    // Complete and timed, the copy takes its name, unless that name is taken meanwhile.
    if (::renameat2(AT_FDCWD, copy->path().c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
        copy->keep();
    } else if (errno != EINVAL && errno != ENOSYS) {
        return last_error();
    } else if (::link(copy->path().c_str(), destination.c_str()) != 0) {
        // A file system without that rename: a second name never replaces either, and the
        // temporary name goes when `copy` does.
        return last_error();
    }
    flush_directory(directory_of(destination));
    return {};
}

std::error_code resolve_file_path(const fs::path& path, fs::path& resolved) {
    fs::path target;
    if (auto error = followed_target(path, target)) return error;
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return {EISDIR, std::system_category()};
    char* directory = ::realpath(directory_of(target).c_str(), nullptr);
    if (!directory) return last_error();
    resolved = fs::path(directory) / name;
    std::free(directory);
    return {};
}

std::error_code remove_file(const fs::path& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : last_error();
}

}  // namespace hub::platform
