#include "platform/file_store.hpp"

#include <windows.h>

#include <optional>
#include <utility>

#include "file_store_system.hpp"
#include "owner_only_security.hpp"
#include "platform/extended_length_path.hpp"
#include "unique_handle.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

// A file created for writing that is deleted again unless it is kept.
class NewFile {
public:
    NewFile(fs::path path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        handle_.reset();
        if (!kept_) ::DeleteFileW(path_.c_str());
    }
    HANDLE handle() const { return handle_.get(); }
    const fs::path& path() const { return path_; }
    Status close() {
        // Closes now, so that a failing close can be reported.
        if (!::CloseHandle(handle_.release())) return last_os_failure();
        return {};
    }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    UniqueHandle handle_;
    bool kept_ = false;
};

// FILETIME counts 100-nanosecond intervals.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

FileTime file_time(const FILETIME& time) {
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    return {static_cast<std::int64_t>(ticks / kTicksPerSecond), static_cast<std::int64_t>(ticks % kTicksPerSecond * 100)};
}

FILETIME system_time(const FileTime& time) {
    const std::uint64_t ticks = static_cast<std::uint64_t>(time.seconds) * kTicksPerSecond +
                                static_cast<std::uint64_t>(time.nanoseconds) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

Status write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_os_failure();
        bytes.remove_prefix(written);
    }
    return {};
}

// Writes the bytes, sets the last-write time when given, and flushes all to disk.
Status fill_and_flush(NewFile& file, std::string_view bytes, const FileTime* modified) {
    HUB_TRY(write_all(file.handle(), bytes));
    if (modified) {
        const FILETIME time = system_time(*modified);
        if (!::SetFileTime(file.handle(), nullptr, nullptr, &time)) return last_os_failure();
    }
    if (!::FlushFileBuffers(file.handle())) return last_os_failure();
    return file.close();
}

// A target that is a link is replaced where it leads, so the link itself stays.
fs::path followed_target(const fs::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return target;
    UniqueHandle file(::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.open()) return target;
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetFinalPathNameByHandleW(file.get(), buffer, static_cast<DWORD>(std::size(buffer)), 0);
    if (length == 0 || length >= std::size(buffer)) return target;
    return fs::path(std::wstring(buffer, length));
}

// The last error of a call that makes a new name: a name that is taken fails as
// std::errc::file_exists, as it does on every system.
Failure naming_failure() {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
        return os_failure(std::make_error_code(std::errc::file_exists));
    }
    return os_failure(static_cast<int>(code));
}

// A new file at `path`, made in place in `file`.
Status create_new(const fs::path& path, SECURITY_ATTRIBUTES* security, std::optional<NewFile>& file) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, security, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return naming_failure();
    file.emplace(path, handle);
    return {};
}

// A new temporary file of `file_name`'s writes in `directory`, made in place in `file`.
Status create_temporary(const fs::path& directory, const fs::path& file_name, SECURITY_ATTRIBUTES* security,
                        std::optional<NewFile>& file) {
    return create_temporary_file(directory, file_name,
                                 [&](const fs::path& candidate) { return create_new(candidate, security, file); });
}

// The checks a replacement can make before it writes anything.
Status check_writable(const fs::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // Replacing would get round a file the user made read-only; a plain write would not.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return os_failure(ERROR_ACCESS_DENIED);
    return {};
}

}  // namespace

Result<FileContent> read_file_content(const fs::path& path) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.open()) return last_os_failure();
    // A device or a pipe where a file is expected is not read.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return os_failure(not_a_regular_file());
    FILETIME modified{};
    if (!::GetFileTime(file.get(), nullptr, nullptr, &modified)) return last_os_failure();
    FileContent content;
    content.modified = file_time(modified);
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return last_os_failure();
        if (n == 0) return content;
        content.bytes.append(buffer, n);
    }
}

Status replace_through_temporary(const fs::path& requested, std::string_view bytes, FileAccess access,
                                 const FileTime* modified) {
    const fs::path target = followed_target(requested);
    HUB_TRY(check_writable(target));
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool keep = access == FileAccess::keep_existing && exists;

    OwnerOnlySecurity owner_only;
    if (!keep) HUB_TRY(owner_only.status());
    std::optional<NewFile> temporary;
    HUB_TRY(create_temporary(directory_of(target), target.filename(), keep ? nullptr : owner_only.attributes(),
                             temporary));
    HUB_TRY(fill_and_flush(*temporary, bytes, modified));
    if (keep) {
        // Keeps the replaced file's access rights and attributes.
        if (!::ReplaceFileW(target.c_str(), temporary->path().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr)) {
            return last_os_failure();
        }
    } else if (!::MoveFileExW(temporary->path().c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_os_failure();
    }
    temporary->keep();
    return {};
}

// Besides the read-only check, the directory must take a new file: one is made and dropped.
Status check_replaceable(const fs::path& requested) {
    const fs::path target = followed_target(requested);
    HUB_TRY(check_writable(target));
    std::optional<NewFile> probe;
    return create_temporary(directory_of(target), target.filename(), nullptr, probe);
}

// The copy is made complete under a temporary name and then moved to its own, which a move
// without replace never takes from anyone.
Status copy_to_new_file(const fs::path& source, const fs::path& destination) {
    if (::GetFileAttributesW(destination.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return os_failure(std::make_error_code(std::errc::file_exists));
    }
    const auto content = read_file_content(source);
    if (!content) return content.failure();
    OwnerOnlySecurity owner_only;
    HUB_TRY(owner_only.status());
    std::optional<NewFile> copy;
    HUB_TRY(create_temporary(directory_of(destination), source.filename(), owner_only.attributes(), copy));
    HUB_TRY(fill_and_flush(*copy, content->bytes, &content->modified));
    if (!::MoveFileExW(copy->path().c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) return naming_failure();
    copy->keep();
    return {};
}

namespace {

// What `path` opens as, links followed, named from its volume's root.
Result<fs::path> final_path(const fs::path& path) {
    UniqueHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.open()) return last_os_failure();
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), buffer.data(), size, 0);
        if (length == 0) return last_os_failure();
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length);
    }
    // The plain drive form where it names the same file, as people read it.
    const std::u16string plain = strip_extended_length_prefix(std::u16string(buffer.begin(), buffer.end()));
    return fs::path(std::wstring(plain.begin(), plain.end()));
}

// The path as every file call reads it: made absolute, "." and ".." applied, and trailing
// dots and blanks dropped from the last name.
Result<fs::path> full_path(const fs::path& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
        if (length == 0) return last_os_failure();
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(length);
    }
}

// The name a directory entry has in full (not its short 8.3 form); itself when there is none.
fs::path long_name(const fs::path& full) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(full.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return full.filename();
    ::FindClose(search);
    return fs::path(found.cFileName);
}

}  // namespace

// A link is followed as a write follows it (followed_target), to the file it leads to. Any
// other name is its directory's resolved path and the entry's long name, or the name as given
// for a file that does not exist yet, which the file system matches without regard to case.
// A file that is not a link is never opened: a handle on it, however brief, could make the
// replace of a writer that holds its lock fail.
Result<fs::path> resolve_file_path(const fs::path& path) {
    const auto full = full_path(path);
    if (!full) return full.failure();
    const DWORD attributes = ::GetFileAttributesW(full->c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (auto linked = final_path(*full)) return linked;
    }
    if (full->filename().empty()) return os_failure(ERROR_DIRECTORY);
    const auto directory = final_path(full->parent_path());
    if (!directory) return directory.failure();
    return *directory / (exists ? long_name(*full) : full->filename());
}

Status remove_file(const fs::path& path) {
    if (!::DeleteFileW(path.c_str())) return last_os_failure();
    return {};
}

}  // namespace hub::platform
