/*
 * Merges env entries into a JSON settings file, reads them back, and restores a chosen backup over
 * the file. write_config expands the target, creates the parent directory, and reads and parses
 * any existing file. It backs that file up and prunes old backups, then merges `env` into the
 * document's "env" object and replaces the file with the pretty-printed result.
 * read_current_config keeps only the string members of "env". restore_backup backs up the current
 * file before copying the backup over it.
 */
#include "engine/settings_writer.hpp"

#include "engine/file_text.hpp"
#include "engine/pretty_json.hpp"
#include "engine/settings_backups.hpp"
#include "engine/settings_document.hpp"
#include "engine/settings_paths.hpp"
#include "platform/file_store.hpp"
#include "platform/utf8_path.hpp"

namespace hub {

namespace fs = std::filesystem;

json::Json& ensure_env_object(json::Json& document) {
    auto it = document.find("env");
    // An "env" that is already present is returned whatever its type, so the caller must check
    // is_object.
    if (it == document.end()) it = document.emplace("env", json::Json::object()).first;
    return *it;
}

Status write_config(std::string_view target, const EnvMap& env, std::uint32_t keep_recent) {
    const fs::path path = expand_user_profile(target);
    if (const auto parent = parent_of(path); parent && !parent->empty()) {
        std::error_code error;
        fs::create_directories(*parent, error);
        if (error) return fail("创建目录失败: " + os_error_text(error));
    }

    json::Json document = json::Json::object();
    if (path_exists(path)) {
        auto text = read_text_file(path);
        if (!text) return fail("读 " + path_text(path) + ": " + text.error());
        // Text that does not parse becomes an empty object, so only the merged "env" survives into
        // the new file.
        document = parse_settings_document(*text);
    }
    if (path_exists(path)) {
        if (auto backup = take_backup(path, current_unix_seconds()); !backup) {
            return fail("备份失败: " + backup.error());
        }
        prune_backups(path, keep_recent);
    }

    if (!document.is_object()) return fail("settings.json 顶层非对象");
    json::Json& env_member = ensure_env_object(document);
    if (!env_member.is_object()) return fail("env 字段非对象");
    // Keys present in both take the new value; all other members of "env" stay.
    for (const auto& [key, value] : env) env_member[key] = value;

    auto bytes = pretty_json_text(document);
    if (!bytes) return fail("序列化失败: " + bytes.error());
    if (auto error = platform::replace_file_contents(path, *bytes, platform::FileAccess::keep_existing)) {
        return fail("写 " + path_text(path) + ": " + os_error_text(error));
    }
    return {};
}

EnvMap read_current_config(std::string_view target) {
    const json::Json document = read_settings_document_or_empty(expand_user_profile(target));
    EnvMap env;
    if (!document.is_object()) return env;
    const auto member = document.find("env");
    // A missing "env", or one that is not an object, gives an empty map.
    if (member == document.end() || !member->is_object()) return env;
    for (const auto& [key, value] : member->items()) {
        if (value.is_string()) env.emplace(key, value.get<std::string>());
    }
    return env;
}

Status restore_backup(std::string_view target, std::string_view bak_path) {
    const fs::path path = expand_user_profile(target);
    // The backup path is taken as UTF-8 exactly as given; unlike the target, it gets no
    // %USERPROFILE% expansion.
    const fs::path backup = platform::path_from_utf8(bak_path);
    if (!path_exists(backup)) return fail("备份文件不存在");
    // Backing up the current file first means the restore itself can be undone from the backups.
    if (path_exists(path)) {
        if (auto current = take_backup(path, current_unix_seconds()); !current) {
            return fail("备份当前失败: " + current.error());
        }
    }
    // A returned error that converts to true means the copy failed.
    if (auto error = platform::replace_file_with_copy(backup, path, platform::FileAccess::keep_existing)) {
        return fail("恢复失败: " + os_error_text(error));
    }
    return {};
}

}  // namespace hub
