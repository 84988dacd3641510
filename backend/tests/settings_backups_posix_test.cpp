// Backup names, the summary line, list_backups and restore_backup on real files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/settings/backup_listing.hpp"
#include "engine/settings/settings_backups.hpp"
#include "engine/settings/settings_paths.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;
using test_support::file_time_at;
using test_support::read_bytes;
using test_support::ScratchDirectory;

// Counts every entry, hidden ones included, so a created backup or lock file would raise the
// count.
std::size_t entry_count(const fs::path& directory) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// A backup name is the file's stem, then ".json.bak.", then the number. The extension is replaced
// rather than kept, so config.yaml gives config.json.bak.42 and a.b.json keeps the stem "a.b". A
// name with no extension, or a leading-dot name like ".profile", is used whole, and "name." loses
// only its trailing dot.
TEST(BackupNames, StemPrefixAndBackupFileName) {
    const struct {
        const char* file;
        const char* backup;
        const char* prefix;
    } cases[] = {
        {"settings.json", "settings.json.bak.42", "settings.json.bak."},
        {"config.yaml", "config.json.bak.42", "config.json.bak."},
        {"settings", "settings.json.bak.42", "settings.json.bak."},
        {"a.b.json", "a.b.json.bak.42", "a.b.json.bak."},
        {".profile", ".profile.json.bak.42", ".profile.json.bak."},
        {"name.", "name.json.bak.42", "name.json.bak."},
    };
    for (const auto& c : cases) {
        const fs::path settings = fs::path("/home/u/.claude") / c.file;
        EXPECT_EQ(backup_file_path(settings, 42), fs::path("/home/u/.claude") / c.backup) << c.file;
        const auto stem = file_stem_text(settings);
        ASSERT_TRUE(stem.has_value()) << c.file;
        EXPECT_EQ(backup_prefix(*stem), c.prefix) << c.file;
    }
    // With no directory part, the backup path has no directory part either.
    EXPECT_EQ(backup_file_path("settings.json", 7), fs::path("settings.json.bak.7"));
}

// Only the exact, case-sensitive prefix counts, trailing dot included. What follows it may be
// empty or not a number, while "settings.json.bak" without the dot is not a backup.
TEST(BackupNames, EveryEntryThatBeginsWithThePrefixIsABackup) {
    ScratchDirectory dir;
    const std::pair<const char*, bool> names[] = {
        {"settings.json.bak.1", true},   {"settings.json.bak.", true},   {"settings.json.bak.old", true},
        {"settings.json.bak", false},    {"Settings.json.bak.1", false}, {"xsettings.json.bak.1", false},
        {"settings.json", false},
    };
    for (const auto& [name, expected] : names) {
        dir.write(name, "");
        EXPECT_EQ(is_backup_name(fs::directory_entry(dir / name), "settings.json.bak."), expected) << name;
    }
}

// The summary is the authority part of ANTHROPIC_BASE_URL (host, port and any "user@"), then " /
// ", then the model. The model comes from env ANTHROPIC_MODEL when present, otherwise from the
// top-level "model". A URL without a scheme gives an empty host, a non-object env falls back to
// the top-level model, and when both parts are empty the summary is "". Even an empty
// ANTHROPIC_MODEL stops the fallback, as the row with "M" shows.
TEST(BackupSummary, HostAndModelFromEnvOrTheTopLevelModel) {
    const struct {
        const char* document;
        const char* summary;
    } cases[] = {
        {R"({"env":{"ANTHROPIC_BASE_URL":"https://api.x.com:8443/v1/x","ANTHROPIC_MODEL":"M"},"model":"T"})",
         "api.x.com:8443 / M"},
        {R"({"env":{"ANTHROPIC_BASE_URL":"https://api.x.com"},"model":"M"})", "api.x.com / M"},
        {R"({"env":{"ANTHROPIC_BASE_URL":"api.x.com/v1","ANTHROPIC_MODEL":"M"},"model":"T"})", " / M"},
        {R"({"env":{"ANTHROPIC_BASE_URL":"https://user@h:1//more"}})", "user@h:1 / "},
        {R"({"env":{"ANTHROPIC_MODEL":""},"model":"M"})", ""},
        {R"({"env":{"ANTHROPIC_BASE_URL":"api.x.com"}})", ""},
        {R"({"env":{"ANTHROPIC_BASE_URL":5}})", ""},
        {R"({"env":"text","model":"M"})", " / M"},
        {R"(["model"])", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backup_summary(json::Json::parse(c.document)), c.summary) << c.document;
    }
}

// Only names with the settings prefix are listed, a directory among them. The settings file itself
// and unrelated.json are left out, giving four entries. A backup whose text is broken JSON or
// invalid UTF-8 is still listed, with an empty summary.
TEST(ListBackups, NewestFirstWithTimesSummariesAndUnreadableContent) {
    ScratchDirectory dir;
    dir.write("settings.json", "{}");
    const auto add = [&](const char* name, const char* text, std::int64_t time) {
        fs::last_write_time(dir.write(name, text), file_time_at(time));
    };
    add("settings.json.bak.3", R"({"env":{"ANTHROPIC_BASE_URL":"https://a.io/x","ANTHROPIC_MODEL":"m1"}})", 1'000);
    add("settings.json.bak.1", "{ broken", 3'000);
    add("settings.json.bak.2", "\xFF\xFE{}", 2'000);
    add("unrelated.json", R"({"model":"x"})", 9'000);
    fs::create_directory(dir / "settings.json.bak.dir");
    fs::last_write_time(dir / "settings.json.bak.dir", file_time_at(2'500));

    const auto listed = list_backups((dir / "settings.json").string());
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed->size(), 4u);
    // Sorted by last-write time, newest first: 3000, 2500 for the directory, 2000, 1000. The
    // numeric suffixes play no part in the order.
    const char* order[] = {"settings.json.bak.1", "settings.json.bak.dir", "settings.json.bak.2",
                           "settings.json.bak.3"};
    const std::uint64_t times[] = {3'000, 2'500, 2'000, 1'000};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*listed)[i].name, order[i]);
        EXPECT_EQ((*listed)[i].path, (dir / order[i]).string());
        EXPECT_EQ((*listed)[i].ts, times[i]);
    }
    EXPECT_EQ((*listed)[3].summary, "a.io / m1");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*listed)[i].summary, "") << order[i];

    // Each entry becomes an object with members name, path, ts and summary, in that order, and ts
    // is written as a plain integer.
    EXPECT_EQ(json::compact(backups_json({(*listed)[3]})),
              "[{\"name\":\"settings.json.bak.3\",\"path\":\"" + (dir / order[3]).string() +
                  "\",\"ts\":1000,\"summary\":\"a.io / m1\"}]");
}

// All four times are equal, so the expected order is whatever the directory iteration gives; this
// shows the sort keeps ties in listing order.
TEST(ListBackups, EqualTimesKeepTheDirectoryListingOrder) {
    ScratchDirectory dir;
    for (const char* name : {"s.json.bak.a", "s.json.bak.b", "s.json.bak.c", "s.json.bak.d"}) {
        fs::last_write_time(dir.write(name, "{}"), file_time_at(500));
    }
    std::vector<std::string> listing_order;
    for (const auto& entry : fs::directory_iterator(dir.path())) listing_order.push_back(entry.path().filename());
    const auto listed = list_backups((dir / "s.json").string());
    ASSERT_TRUE(listed.ok());
    std::vector<std::string> names;
    for (const auto& entry : *listed) names.push_back(entry.name);
    EXPECT_EQ(names, listing_order);
}

// A settings file that does not exist is fine as long as its directory can be read, and then the
// list is empty.
TEST(ListBackups, RejectionsAndTheEmptyList) {
    ScratchDirectory dir;
    auto listed = list_backups((dir / "settings.json").string());
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->empty());

    // "/" has no parent and "dir/.." has no file name, and each gets its own fixed message. A bare
    // relative name, or a parent that does not exist, fails when the directory is read, and the
    // system error is given with its code, 2 here.
    EXPECT_EQ(list_backups("/").error(), "无父目录");
    EXPECT_EQ(list_backups((dir / "..").string()).error(), "无文件名");
    EXPECT_EQ(list_backups("settings.json").error(), "读目录: No such file or directory (os error 2)");
    EXPECT_EQ(list_backups((dir / "missing/settings.json").string()).error(),
              "读目录: No such file or directory (os error 2)");
}

// A missing backup is refused before anything else happens. The count of 1 shows that no backup of
// the current file and no lock file were made.
TEST(RestoreBackup, AMissingBackupChangesNothing) {
    ScratchDirectory dir;
    const fs::path settings = dir.write("settings.json", "current");
    auto status = restore_backup(settings.string(), (dir / "settings.json.bak.1").string());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "备份文件不存在");
    EXPECT_EQ(read_bytes(settings), "current");
    EXPECT_EQ(entry_count(dir.path()), 1u);

    // The backup path is taken literally: "%USERPROFILE%" in it is not expanded.
    dir.write("chosen.json", "{}");
    // bakPath is passed as a literal relative path containing "%USERPROFILE%", which does not
    // exist, even though chosen.json does exist under USERPROFILE.
    const auto run = test_support::run_hub_invoke(
        {"restore_backup", json::compact(json::Json{{"target", settings.string()}, {"bakPath", "%USERPROFILE%/chosen.json"}})},
        {{"USERPROFILE", dir.path().string()}});
    EXPECT_EQ(run.output, "err \"备份文件不存在\"\n");
    EXPECT_EQ(read_bytes(settings), "current");
}

// Restoring copies the chosen bytes and its last-write time onto the settings file and leaves the
// chosen file in place. The current content is first saved as exactly one new backup, and the lock
// file is skipped when looking for it.
TEST(RestoreBackup, BacksUpTheCurrentFileFirstThenCopiesTheChosenOne) {
    ScratchDirectory dir;
    const fs::path settings = dir.write("settings.json", "current");
    const fs::path chosen = dir.write("settings.json.bak.100", "chosen");
    fs::last_write_time(chosen, file_time_at(1'650'000'000));

    ASSERT_TRUE(restore_backup(settings.string(), chosen.string()).ok());
    EXPECT_EQ(read_bytes(settings), "chosen");
    EXPECT_EQ(fs::last_write_time(settings), file_time_at(1'650'000'000));
    EXPECT_EQ(read_bytes(chosen), "chosen");
    std::vector<std::string> current_backups;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename();
        if (name != "settings.json" && name != "settings.json.bak.100" && name != ".settings.json.lock") {
            current_backups.push_back(read_bytes(entry.path()));
        }
    }
    EXPECT_EQ(current_backups, std::vector<std::string>{"current"});
}

// A target that does not exist is created from the chosen file without taking a backup, so the
// directory holds only the source folder, the target and its lock file.
TEST(RestoreBackup, CreatesAMissingFileOnlyWhenItsDirectoryExists) {
    ScratchDirectory dir;
    const fs::path chosen = dir.write("elsewhere/any.json", "{\"a\":1}");
    const fs::path settings = dir / "settings.json";
    ASSERT_TRUE(restore_backup(settings.string(), chosen.string()).ok());
    EXPECT_EQ(read_bytes(settings), "{\"a\":1}");
    EXPECT_EQ(test_support::entry_names(dir.path()), (std::set<std::string>{"elsewhere", "settings.json", ".settings.json.lock"}))
        << "no backup of a file that did not exist";

    // The target's directory is never created, so a missing directory fails with the system's
    // ENOENT text and is still absent afterwards.
    const auto status = restore_backup((dir / "missing/settings.json").string(), chosen.string());
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error(), StartsWith("恢复失败: No such file or directory (os error 2)"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace hub
