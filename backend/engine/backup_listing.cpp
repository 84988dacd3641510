#include "engine/backup_listing.hpp"

#include <algorithm>

#include "engine/file_text.hpp"
#include "engine/settings_document.hpp"
#include "engine/settings_paths.hpp"

namespace hub {

namespace fs = std::filesystem;

namespace {

const json::Json* string_member(const json::Json* object, const char* key) {
    if (!object || !object->is_object()) return nullptr;
    const auto it = object->find(key);
    return it != object->end() && it->is_string() ? &*it : nullptr;
}

// The text after the first "//" up to the next "//", cut at its first "/".
std::string_view host_of(std::string_view base) {
    const std::size_t start = base.find("//");
    if (start == std::string_view::npos) return {};
    std::string_view segment = base.substr(start + 2);
    segment = segment.substr(0, segment.find("//"));
    return segment.substr(0, segment.find('/'));
}

}  // namespace

std::string backup_summary(const json::Json& document) {
    const json::Json* env = nullptr;
    if (document.is_object()) {
        const auto it = document.find("env");
        if (it != document.end()) env = &*it;
    }
    const json::Json* base = string_member(env, "ANTHROPIC_BASE_URL");
    const json::Json* model = string_member(env, "ANTHROPIC_MODEL");
    if (!model) model = string_member(&document, "model");

    const std::string_view host = base ? host_of(base->get_ref<const std::string&>()) : std::string_view();
    const std::string_view model_text = model ? std::string_view(model->get_ref<const std::string&>()) : "";
    if (host.empty() && model_text.empty()) return {};
    return std::string(host) + " / " + std::string(model_text);
}

std::optional<BackupEntry> read_backup_entry(const fs::path& parent, const fs::directory_entry& entry,
                                             std::string_view prefix) {
    if (!is_backup_name(entry, prefix)) return std::nullopt;
    const fs::path name = entry.path().filename();
    const fs::path path = parent / name;
    BackupEntry backup;
    backup.name = path_text(name);
    backup.path = path_text(path);
    if (const auto modified = modified_time(path)) backup.ts = unix_seconds(*modified);
    backup.summary = backup_summary(read_settings_document_or_empty(path));
    return backup;
}

Result<std::vector<BackupEntry>> list_backups(std::string_view target) {
    if (holds_nul(target)) return fail(kNulInPathText);
    const fs::path path = expand_user_profile(target);
    const auto parent = parent_of(path);
    if (!parent) return fail("无父目录");
    const auto stem = file_stem_text(path);
    if (!stem) return fail("无文件名");
    const std::string prefix = backup_prefix(*stem);

    std::error_code error;
    fs::directory_iterator listing(*parent, error);
    if (error) return fail("读目录: " + os_error_text(error));
    std::vector<BackupEntry> entries;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) break;
        if (auto entry = read_backup_entry(*parent, *listing, prefix)) entries.push_back(std::move(*entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry& a, const BackupEntry& b) { return a.ts > b.ts; });
    return entries;
}

json::OrderedJson backups_json(const std::vector<BackupEntry>& entries) {
    json::OrderedJson array = json::OrderedJson::array();
    for (const auto& entry : entries) {
        json::OrderedJson object;
        object["name"] = entry.name;
        object["path"] = entry.path;
        object["ts"] = entry.ts;
        object["summary"] = entry.summary;
        array.push_back(std::move(object));
    }
    return array;
}

}  // namespace hub
