// Path arguments that hold a NUL, and FIFOs where files are expected, through the real
// hub-invoke program: nothing is touched, and no command waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "common/json_text.hpp"
#include "test_support/program_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;
using test_support::read_bytes;
using test_support::ScratchDirectory;

// hub-invoke under a time limit, so a command that waits fails the test instead of hanging it.
std::string invoke(const std::string& command, const json::Json& payload, const fs::path& profile) {
    // timeout exits with 124 when it has to kill the command, so that exit code marks a command
    // that blocked. USERPROFILE and TEMP point at the scratch profile so the program writes
    // nothing outside it.
    const auto run = test_support::run_program({"/usr/bin/timeout", "20", HUB_INVOKE_PATH, command, json::compact(payload)},
                                               {{"USERPROFILE", profile.string()}, {"TEMP", profile.string()}});
    EXPECT_NE(run.exit_code, 124) << command << " waited";
    return run.output;
}

// std::string(1, '\0') is needed to get the NUL in: a "\0" literal would end the C string there
// and add nothing.
std::string with_nul(const fs::path& path, const std::string& tail) { return path.string() + std::string(1, '\0') + tail; }

TEST(PathWithNul, TouchesNothing) {
    ScratchDirectory dir;
    const std::string text = R"({"env":{"A":"1"}})";
    const fs::path settings = dir.write("s2.json", text);
    const fs::path backup = dir.write("s2.json.bak.1", R"({"env":{"A":"old"}})");
    const auto before = test_support::entry_names(dir.path());
    const std::string rejected = "err \"路径含有 NUL 字符\"\n";

    // Reading treats the path like a file it cannot read and answers with an empty object; every
    // other command rejects it with the same error line.
    EXPECT_EQ(invoke("read_current_config", {{"target", with_nul(settings, "zzz")}}, dir.path()), "ok {}\n");
    EXPECT_EQ(invoke("list_backups", {{"target", with_nul(settings, "zzz")}}, dir.path()), rejected);
    // The text after the NUL climbs out of the directory, so the check must reject the whole path
    // rather than cut it at the NUL.
    EXPECT_EQ(invoke("write_config",
                     {{"target", with_nul(dir / "settings.json", "/../../x")}, {"env", {{"A", "2"}}}, {"keepRecent", 5}},
                     dir.path()),
              rejected);
    // An empty tail leaves the NUL as the last character, and it must still be rejected.
    EXPECT_EQ(invoke("write_config", {{"target", with_nul(settings, "")}, {"env", {{"A", "2"}}}, {"keepRecent", 5}},
                     dir.path()),
              rejected);
    EXPECT_EQ(invoke("restore_backup", {{"target", settings.string()}, {"bakPath", with_nul(backup, "zzz")}}, dir.path()),
              rejected);
    EXPECT_EQ(invoke("restore_backup", {{"target", with_nul(settings, "x")}, {"bakPath", backup.string()}}, dir.path()),
              rejected);

    // entry_names gives a set, so this compares the directory's contents before and after,
    // ignoring order.
    EXPECT_EQ(test_support::entry_names(dir.path()), before) << "nothing was created, backed up or removed";
    EXPECT_EQ(read_bytes(settings), text);
}

TEST(SpecialFiles, AFifoCountsAsAFileThatCannotBeRead) {
    ScratchDirectory dir;
    fs::create_directories(dir / "f");
    const fs::path fifo = dir / "f/settings.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const json::Json target{{"target", fifo.string()}};

    EXPECT_EQ(invoke("read_current_config", target, dir.path()), "ok {}\n");
    EXPECT_EQ(invoke("write_config", {{"target", fifo.string()}, {"env", json::Json::object()}, {"keepRecent", 5}},
                     dir.path()),
              "err " + json::quote("读 " + fifo.string() + ": not a regular file") + "\n");
    EXPECT_EQ(invoke("restore_backup", {{"target", fifo.string()}, {"bakPath", dir.write("b", "{}").string()}}, dir.path()),
              "err \"备份当前失败: not a regular file\"\n");
    // Only the FIFO and the lock file that write_config takes next to the target remain; no backup
    // or temporary file was left behind.
    EXPECT_EQ(test_support::entry_names(dir / "f"), (std::set<std::string>{"settings.json", ".settings.json.lock"}));

    // A FIFO named like a backup is listed, counted and pruned, but never opened.
    const fs::path settings = dir.write("g/settings.json", R"({"env":{"ANTHROPIC_MODEL":"m"}})");
    const fs::path fifo_backup = dir / "g/settings.json.bak.1";
    ASSERT_EQ(::mkfifo(fifo_backup.c_str(), 0600), 0);
    // The old timestamp makes the FIFO sort as the oldest backup, so the later write prunes it.
    fs::last_write_time(fifo_backup, test_support::file_time_at(1'000'000'000));
    const std::string listed = invoke("list_backups", {{"target", settings.string()}}, dir.path());
    ASSERT_THAT(listed, StartsWith("ok "));
    const auto entries = json::Json::parse(listed.substr(3));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["name"], "settings.json.bak.1");
    // The summary stays empty because the backup is listed without being read.
    EXPECT_EQ(entries[0]["summary"], "");
    EXPECT_EQ(invoke("restore_backup", {{"target", settings.string()}, {"bakPath", fifo_backup.string()}}, dir.path()),
              "err \"恢复失败: not a regular file\"\n");
    EXPECT_EQ(read_bytes(settings), R"({"env":{"ANTHROPIC_MODEL":"m"}})");
    // The two entries are settings.json and the FIFO; the failed restore took no backup and left
    // no lock file.
    EXPECT_EQ(test_support::entry_names(dir / "g").size(), 2u) << "a restore bound to fail takes no backup";
    EXPECT_EQ(invoke("write_config", {{"target", settings.string()}, {"env", json::Json::object()}, {"keepRecent", 1}},
                     dir.path()),
              "ok null\n");
    // With keepRecent 1, the write leaves settings.json, its lock file and the one new backup, so
    // the count of three means the FIFO was pruned.
    EXPECT_EQ(test_support::entry_names(dir / "g").size(), 3u) << "the FIFO was pruned as the older backup (the lock file is new)";
    EXPECT_FALSE(fs::exists(fifo_backup));
}

TEST(SpecialFiles, AFifoAsConfigsJsonOrInstallLogNeverWaits) {
    ScratchDirectory profile;
    fs::create_directories(profile / ".mirecastle-hub");
    const fs::path configs = profile / ".mirecastle-hub/configs.json";
    ASSERT_EQ(::mkfifo(configs.c_str(), 0600), 0);
    // A FIFO as configs.json reads as an empty list rather than blocking.
    EXPECT_EQ(invoke("list_configs", json::Json::object(), profile.path()), "ok []\n");
    // Saving replaces it with a regular file and moves the FIFO aside under a name that starts
    // with "configs.json.unreadable.".
    EXPECT_EQ(invoke("save_config", {{"name", "a"}, {"env", json::Json::object()}}, profile.path()), "ok null\n");
    EXPECT_TRUE(fs::is_regular_file(configs));
    std::size_t kept_aside = 0;
    for (const auto& name : test_support::entry_names(configs.parent_path())) {
        // Adding the bool counts 0 or 1 per entry, so exactly one moved-aside entry must be the
        // FIFO itself.
        if (name.starts_with("configs.json.unreadable.")) kept_aside += fs::is_fifo(configs.parent_path() / name);
    }
    EXPECT_EQ(kept_aside, 1u);

    const fs::path log = profile / "mirecastle-hub-pi-install.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    // A FIFO as the install log reads as no log (null) instead of waiting for a writer.
    EXPECT_EQ(invoke("read_install_log", {{"tool", "pi"}}, profile.path()), "ok null\n");
}

}  // namespace
}  // namespace hub
