#include "platform/file_store.hpp"

#include <atomic>

#include "file_store_system.hpp"
#include "platform/processes.hpp"
#include "platform/temporary_files.hpp"
#include "platform/utf8_path.hpp"

namespace hub::platform {

namespace fs = std::filesystem;

Result<std::string> read_whole_file(const fs::path& path) {
    auto content = read_file_content(path);
    if (!content) return content.failure();
    return std::move(content->bytes);
}

Status replace_file_contents(const fs::path& target, std::string_view bytes, FileAccess access) {
    return replace_through_temporary(target, bytes, access, nullptr);
}

Status replace_file_with_copy(const fs::path& source, const fs::path& target, FileAccess access) {
    auto content = read_file_content(source);
    if (!content) return content.failure();
    return replace_through_temporary(target, content->bytes, access, &content->modified);
}

Status create_temporary_file(const fs::path& directory, const fs::path& file_name,
                             const std::function<Status(const fs::path&)>& create) {
    static std::atomic<std::uint64_t> counter{0};
    remove_stale_temporaries(directory, file_name);
    const std::string name = utf8_from_path(file_name);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto created = create(directory / path_from_utf8(temporary_file_name(name, current_process_id(), counter++)));
        if (created || created.error_code() != std::errc::file_exists) return created;
    }
    return os_failure(std::make_error_code(std::errc::file_exists));
}

fs::path directory_of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace hub::platform
