/*
 * Merges provider env entries into a tool's JSON settings file and reads them back. write_config
 * first expands the target, creates the parent directory and takes the file's update lock. It then
 * reads and parses any existing file and merges `env` into its "env" object. It serializes the
 * result and checks that the file can be replaced, and only after that backs the file up, prunes
 * old backups and replaces its contents. read_current_config reads the file without the lock and
 * keeps only string members.
 */
#include "engine/settings/settings_writer.hpp"

#include "engine/file_text.hpp"
#include "engine/pretty_json.hpp"
#include "engine/settings/settings_backups.hpp"
#include "engine/settings/settings_document.hpp"
#include "engine/settings/settings_paths.hpp"
#include "engine/update_lock.hpp"
#include "platform/file_store.hpp"

namespace hub {

namespace fs = std::filesystem;

json::Json& ensure_env_object(json::Json& document) {
    auto it = document.find("env");
    // emplace returns a pair whose first member is the iterator to the new "env". An existing
    // "env" of any type is returned as it is, which is why callers check is_object.
    if (it == document.end()) it = document.emplace("env", json::Json::object()).first;
    return *it;
}

Status write_config(std::string_view target, const EnvMap& env, std::uint32_t keep_recent) {
    if (holds_nul(target)) return fail(kNulInPathText);
    const fs::path path = expand_user_profile(target);
    if (const auto parent = parent_of(path); parent && !parent->empty()) {
        std::error_code error;
        fs::create_directories(*parent, error);
        if (error) return fail("创建目录失败: " + os_error_text(error));
    }
    // The lock is held until the function returns, so the read, the backup and the write below all
    // happen under it.
    const auto lock = lock_for_update(path);
    if (!lock) return fail("锁定失败: " + lock.error());

    json::Json document = json::Json::object();
    // Kept from before the write. A missing file starts from an empty object and takes no backup.
    const bool existed = path_exists(path);
    if (existed) {
        auto text = read_text_file(path);
        if (!text) return fail("读 " + path_text(path) + ": " + text.error());
        // Text that does not parse becomes an empty object, so its other members are lost in the
        // write. The backup taken below keeps the old text.
        document = parse_settings_document(*text);
    }

    // Everything that a check can foresee fails here, before a backup is taken or an old one
    // pruned: a retried call must not add a backup and push a good one out.
    if (!document.is_object()) return fail("settings.json 顶层非对象");
    json::Json& env_member = ensure_env_object(document);
    if (!env_member.is_object()) return fail("env 字段非对象");
    // operator[] overwrites keys that are already present and adds new ones. Members of "env" that
    // are absent from `env` stay as they were.
    for (const auto& [key, value] : env) env_member[key] = value;
    auto bytes = pretty_json_text(document);
    if (!bytes) return fail("序列化失败: " + bytes.error());
    const auto write_failure = [&](const Status& written) {
        return fail("写 " + path_text(path) + ": " + written.error());
    };
    if (auto replaceable = platform::check_replaceable(path); !replaceable) return write_failure(replaceable);

    if (existed) {
        if (auto backup = take_backup(path, current_unix_seconds()); !backup) {
            return fail("备份失败: " + backup.error());
        }
        prune_backups(path, keep_recent);
    }
    if (auto written = platform::replace_file_contents(path, *bytes, platform::FileAccess::keep_existing); !written) {
        return write_failure(written);
    }
    return {};
}

EnvMap read_current_config(std::string_view target) {
    if (holds_nul(target)) return {};
    const json::Json document = read_settings_document_or_empty(expand_user_profile(target));
    EnvMap env;
    if (!document.is_object()) return env;
    const auto member = document.find("env");
    if (member == document.end() || !member->is_object()) return env;
    for (const auto& [key, value] : member->items()) {
        // Values that are not strings, such as numbers or nested objects, are skipped rather than
        // converted.
        if (value.is_string()) env.emplace(key, value.get<std::string>());
    }
    return env;
}

}  // namespace hub
