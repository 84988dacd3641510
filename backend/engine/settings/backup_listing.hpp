#pragma once
// The backups of a settings file as the interface lists them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_text.hpp"
#include "result/result.hpp"

namespace hub {

struct BackupEntry {
    std::string name;
    std::string path;
    std::uint64_t ts = 0;  // last-write time in seconds since 1970; 0 when unknown
    std::string summary;
};

// "<host> / <model>" from the document's env (or its top-level model); empty when both are.
std::string backup_summary(const json::Json& document);

// One backup in the directory `parent`; nullopt when the entry is not a backup.
std::optional<BackupEntry> read_backup_entry(const std::filesystem::path& parent,
                                             const std::filesystem::directory_entry& entry, std::string_view prefix);

// The backups of the target's settings file, newest first.
Result<std::vector<BackupEntry>> list_backups(std::string_view target);

// Objects with the keys name, path, ts, summary in this order.
json::OrderedJson backups_json(const std::vector<BackupEntry>& entries);

}  // namespace hub
