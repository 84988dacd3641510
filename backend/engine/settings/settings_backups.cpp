/*
 * Takes timestamped copies of a settings file beside it, prunes the oldest ones, and restores a
 * backup over the file. take_backup tries the backup name and then numbered variants, treating a
 * file_exists failure as a taken name. prune_backups lists the directory by the backup prefix and
 * deletes by age. restore_backup checks that the restore can succeed before taking the lock, then
 * backs up the current file and copies the backup over it.
 */
#include "engine/settings/settings_backups.hpp"

#include <algorithm>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_text.hpp"
#include "engine/settings/settings_paths.hpp"
#include "engine/update_lock.hpp"
#include "platform/file_store.hpp"
#include "platform/utf8_path.hpp"

namespace hub {

namespace fs = std::filesystem;

namespace {

// Enough for any number of backups in one second; ends the search if names stay taken.
constexpr unsigned kMaxNameAttempts = 100000;

struct PruneCandidate {
    fs::path path;
    std::optional<fs::file_time_type> modified;  // none sorts before every known time
};

// Ordering for the prune: a file of unknown time counts as older than any known one, so it is
// deleted first; two unknowns compare equal, so stable_sort keeps their listing order.
bool older(const PruneCandidate& a, const PruneCandidate& b) {
    if (!a.modified) return b.modified.has_value();
    return b.modified && *a.modified < *b.modified;
}

}  // namespace

Result<fs::path> take_backup(const fs::path& path, std::uint64_t seconds) {
    const fs::path first_choice = backup_file_path(path, seconds);
    for (unsigned attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        fs::path candidate = first_choice;
        if (attempt > 0) candidate += "." + std::to_string(attempt);
        const auto copied = platform::copy_to_new_file(path, candidate);
        if (copied) return candidate;
        // Any error other than an existing name ends the search at once.
        if (copied.error_code() != std::errc::file_exists) return fail(copied.error());
    }
    return fail(os_error_text(std::make_error_code(std::errc::file_exists)));
}

void prune_backups(const fs::path& path, std::uint32_t keep_recent) {
    const auto parent = parent_of(path);
    if (!parent) return;
    const auto stem = file_stem_text(path);
    if (!stem) return;
    const std::string prefix = backup_prefix(*stem);

    std::error_code error;
    fs::directory_iterator listing(*parent, error);
    if (error) return;
    std::vector<PruneCandidate> candidates;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        // An error while stepping through the directory ends the listing, but the candidates found
        // so far are still pruned.
        if (error) break;
        if (!is_backup_name(*listing, prefix)) continue;
        fs::path candidate = *parent / listing->path().filename();
        auto modified = modified_time(candidate);
        candidates.push_back({std::move(candidate), modified});
    }
    if (candidates.size() <= keep_recent) return;
    std::stable_sort(candidates.begin(), candidates.end(), older);
    // With keep_recent 3 and five backups, surplus is 2, so the two oldest are removed.
    const std::size_t surplus = candidates.size() - keep_recent;
    for (std::size_t i = 0; i < surplus; ++i) delete_backup_file(candidates[i].path);
}

void delete_backup_file(const fs::path& path) { [[maybe_unused]] const auto ignored = platform::remove_file(path); }

Status restore_backup(std::string_view target, std::string_view bak_path) {
    if (holds_nul(target) || holds_nul(bak_path)) return fail(kNulInPathText);
    const fs::path path = expand_user_profile(target);
    const fs::path backup = platform::path_from_utf8(bak_path);
    if (!path_exists(backup)) return fail("备份文件不存在");
    // A restore bound to fail takes no backup: the backups of its retries would count
    // against the good ones at the next prune.
    if (auto readable = platform::read_whole_file(backup); !readable) return fail("恢复失败: " + readable.error());
    // This check also runs before the lock and the backup, for the same reason.
    if (auto replaceable = platform::check_replaceable(path); !replaceable) {
        return fail("恢复失败: " + replaceable.error());
    }
    // From the backup of the current file to its replacement, no other writer comes between.
    const auto lock = lock_for_update(path);
    if (!lock) return fail("锁定失败: " + lock.error());
    // A settings file that does not exist yet has nothing to back up, and the restore goes on
    // without a backup.
    if (path_exists(path)) {
        if (auto current = take_backup(path, current_unix_seconds()); !current) {
            return fail("备份当前失败: " + current.error());
        }
    }
    if (auto restored = platform::replace_file_with_copy(backup, path, platform::FileAccess::keep_existing);
        !restored) {
        return fail("恢复失败: " + restored.error());
    }
    return {};
}

}  // namespace hub
