#include "platform/file_store.hpp"

#include <windows.h>

#include <atomic>
#include <optional>
#include <utility>

#include "owner_only_security.hpp"
#include "platform/extended_length_path.hpp"
#include "platform/processes.hpp"
#include "platform/temporary_files.hpp"
#include "platform/utf8_path.hpp"
#include "unique_handle.hpp"

namespace hub::platform {

namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }
std::error_code error_of(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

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
    std::error_code close() {
        // Closes now, so that a failing close can be reported.
        return ::CloseHandle(handle_.release()) ? std::error_code{} : last_error();
    }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    UniqueHandle handle_;
    bool kept_ = false;
};

struct FileContent {
    std::string bytes;
    FILETIME modified{};
};

std::error_code read_content(const fs::path& path, FileContent& content) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.open()) return last_error();
    // A device or a pipe where a file is expected is not read.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return not_a_regular_file();
    if (!::GetFileTime(file.get(), nullptr, nullptr, &content.modified)) return last_error();
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return last_error();
        if (n == 0) return {};
        content.bytes.append(buffer, n);
    }
}

std::error_code write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_error();
        bytes.remove_prefix(written);
    }
    return {};
}

// Writes the bytes, sets the last-write time when given, and flushes all to disk.
std::error_code fill_and_flush(NewFile& file, std::string_view bytes, const FILETIME* modified) {
    if (auto error = write_all(file.handle(), bytes)) return error;
    if (modified && !::SetFileTime(file.handle(), nullptr, nullptr, modified)) return last_error();
    if (!::FlushFileBuffers(file.handle())) return last_error();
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

fs::path directory_of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(L".") : parent;
}

bool name_taken(const std::error_code& error) {
    return error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS;
}

// NewFile stays where it is made: it is built in place in `file`.
std::error_code create_new(const fs::path& path, SECURITY_ATTRIBUTES* security, std::optional<NewFile>& file) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, security, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    file.emplace(path, handle);
    return {};
}

// A new temporary file of `file_name`'s writes in `directory`, after the ones that killed
// writers left there are cleared away.
std::error_code create_temporary(const fs::path& directory, const fs::path& file_name, SECURITY_ATTRIBUTES* security,
                                 std::optional<NewFile>& file) {
    static std::atomic<std::uint64_t> counter{0};
    remove_stale_temporaries(directory, file_name);
    const std::string name = utf8_from_path(file_name);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto candidate = directory / path_from_utf8(temporary_file_name(name, current_process_id(), counter++));
        const auto error = create_new(candidate, security, file);
        if (!error || !name_taken(error)) return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

// The checks a replacement can make before it writes anything.
std::error_code check_writable(const fs::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // Replacing would get round a file the user made read-only; a plain write would not.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return error_of(ERROR_ACCESS_DENIED);
    return {};
}

std::error_code replace_atomically(const fs::path& requested, std::string_view bytes, FileAccess access,
                                   const FILETIME* modified) {
    const fs::path target = followed_target(requested);
    if (auto error = check_writable(target)) return error;
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool keep = access == FileAccess::keep_existing && exists;

    OwnerOnlySecurity owner_only;
    if (!keep && owner_only.error()) return owner_only.error();
    std::optional<NewFile> temporary;
    if (auto error = create_temporary(directory_of(target), target.filename(), keep ? nullptr : owner_only.attributes(),
                                      temporary)) {
        return error;
    }
    if (auto failure = fill_and_flush(*temporary, bytes, modified)) return failure;
    if (keep) {
        // Keeps the replaced file's access rights and attributes.
        if (!::ReplaceFileW(target.c_str(), temporary->path().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr)) {
            return last_error();
        }
    } else if (!::MoveFileExW(temporary->path().c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_error();
    }
    temporary->keep();
    return {};
}

}  // namespace

std::error_code read_whole_file(const fs::path& path, std::string& bytes) {
    FileContent content;
    auto error = read_content(path, content);
    bytes = std::move(content.bytes);
    return error;
}

// Besides the read-only check, the directory must take a new file: one is made and dropped.
std::error_code check_replaceable(const fs::path& requested) {
    const fs::path target = followed_target(requested);
    if (auto error = check_writable(target)) return error;
    std::optional<NewFile> probe;
    return create_temporary(directory_of(target), target.filename(), nullptr, probe);
}

std::error_code replace_file_contents(const fs::path& target, std::string_view bytes, FileAccess access) {
    return replace_atomically(target, bytes, access, nullptr);
}

std::error_code replace_file_with_copy(const fs::path& source, const fs::path& target, FileAccess access) {
    FileContent content;
    if (auto error = read_content(source, content)) return error;
    return replace_atomically(target, content.bytes, access, &content.modified);
}

// The copy is made complete under a temporary name and then moved to its own, which a move
// without replace never takes from anyone.
std::error_code copy_to_new_file(const fs::path& source, const fs::path& destination) {
    if (::GetFileAttributesW(destination.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return std::make_error_code(std::errc::file_exists);
    }
    FileContent content;
    if (auto error = read_content(source, content)) return error;
    OwnerOnlySecurity owner_only;
    if (owner_only.error()) return owner_only.error();
    std::optional<NewFile> copy;
    if (auto error = create_temporary(directory_of(destination), source.filename(), owner_only.attributes(), copy)) {
        return error;
    }
    if (auto failure = fill_and_flush(*copy, content.bytes, &content.modified)) return failure;
    if (!::MoveFileExW(copy->path().c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const auto error = last_error();
        return name_taken(error) ? std::make_error_code(std::errc::file_exists) : error;
    }
    copy->keep();
    return {};
}

namespace {

// What `path` opens as, links followed, named from its volume's root.
std::error_code final_path(const fs::path& path, fs::path& final) {
    UniqueHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.open()) return last_error();
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), buffer.data(), size, 0);
        if (length == 0) return last_error();
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length);
    }
    // The plain drive form where it names the same file, as people read it.
    const std::u16string plain = strip_extended_length_prefix(std::u16string(buffer.begin(), buffer.end()));
    final = fs::path(std::wstring(plain.begin(), plain.end()));
    return {};
}

// The path as every file call reads it: made absolute, "." and ".." applied, and trailing
// dots and blanks dropped from the last name.
std::error_code full_path(const fs::path& path, fs::path& full) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
        if (length == 0) return last_error();
        if (length < buffer.size()) {
            buffer.resize(length);
            full = fs::path(buffer);
            return {};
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
std::error_code resolve_file_path(const fs::path& path, fs::path& resolved) {
    fs::path full;
    if (auto error = full_path(path, full)) return error;
    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !final_path(full, resolved)) return {};
    if (full.filename().empty()) return error_of(ERROR_DIRECTORY);
    fs::path directory;
    if (auto error = final_path(full.parent_path(), directory)) return error;
    resolved = directory / (exists ? long_name(full) : full.filename());
    return {};
}

std::error_code remove_file(const fs::path& path) {
    return ::DeleteFileW(path.c_str()) ? std::error_code{} : last_error();
}

}  // namespace hub::platform
