// write_config and read_current_config on real files. On Windows: files_win_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "engine/settings/settings_backups.hpp"
#include "engine/settings/settings_paths.hpp"
#include "engine/settings/settings_writer.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test_support::file_time_at;
using test_support::read_bytes;
using test_support::ScratchDirectory;

// Every entry beside the settings file that counts as its backup, by name.
std::set<std::string> backup_names(const fs::path& settings) {
    // Backups are found by the same rule as backup_file_path, stem plus ".json.bak.", so
    // config.yaml is matched by "config.json.bak.". Directories count too.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(settings.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(settings.stem().string() + ".json.bak.")) names.insert(name);
    }
    return names;
}

// Masks with 07777 so that special bits, not only the rwx bits, would show up in a comparison.
unsigned permissions_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// The missing directories a/b are created, and the new file is 0600 with env keys sorted. An empty
// value is kept as "". There is no earlier content, so no backup is made.
TEST(WriteConfig, CreatesMissingDirectoriesAndAnOwnerOnlyFileWithoutBackup) {
    ScratchDirectory dir;
    const fs::path settings = dir / "a/b/settings.json";
    ASSERT_TRUE(write_config(settings.string(), {{"B", "2"}, {"A", ""}}, 5).ok());
    EXPECT_EQ(read_bytes(settings), "{\n  \"env\": {\n    \"A\": \"\",\n    \"B\": \"2\"\n  }\n}");
    EXPECT_EQ(permissions_of(settings), 0600u);
    EXPECT_TRUE(backup_names(settings).empty());
    EXPECT_EQ(read_current_config(settings.string()), (EnvMap{{"A", ""}, {"B", "2"}}));
}

// Given keys replace whatever type was there: N goes from 5 to "7", and the object O becomes "".
// KEEP and every other top-level member stay, sorted at each depth. The backup holds the old bytes
// unchanged, is 0600 while the settings file keeps 0644, and carries the settings file's own
// last-write time.
TEST(WriteConfig, BacksUpThenMergesIntoEnvKeepingEverythingElse) {
    ScratchDirectory dir;
    const std::string old_text =
        R"({"z":1,"model":"m","env":{"N":5,"A":"old","O":{"x":1},"KEEP":true},"env2":{"b":1,"a":2}})";
    const fs::path settings = dir.write("settings.json", old_text);
    fs::permissions(settings, fs::perms(0644));
    fs::last_write_time(settings, file_time_at(1'600'000'000));

    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(write_config(settings.string(), {{"A", "new"}, {"N", "7"}, {"O", ""}}, 5).ok());
    EXPECT_EQ(read_bytes(settings),
              "{\n"
              "  \"env\": {\n    \"A\": \"new\",\n    \"KEEP\": true,\n    \"N\": \"7\",\n    \"O\": \"\"\n  },\n"
              "  \"env2\": {\n    \"a\": 2,\n    \"b\": 1\n  },\n"
              "  \"model\": \"m\",\n"
              "  \"z\": 1\n"
              "}");
    EXPECT_EQ(permissions_of(settings), 0644u) << "an existing file keeps its permissions";

    const auto names = backup_names(settings);
    ASSERT_EQ(names.size(), 1u);
    const fs::path backup = dir / *names.begin();
    EXPECT_EQ(read_bytes(backup), old_text);
    EXPECT_EQ(permissions_of(backup), 0600u);
    EXPECT_EQ(fs::last_write_time(backup), file_time_at(1'600'000'000)) << "the backup carries the file's time";
    // The backup's suffix is whole seconds since the epoch at the time of the write. The 60-second
    // window allows for a slow run.
    const auto seconds = std::stoull(names.begin()->substr(std::string("settings.json.bak.").size()));
    const auto since = std::chrono::floor<std::chrono::seconds>(before.time_since_epoch()).count();
    EXPECT_GE(seconds, static_cast<unsigned long long>(since));
    EXPECT_LE(seconds, static_cast<unsigned long long>(since) + 60);

    // KEEP is true, not a string, so it is left out of the answer.
    EXPECT_EQ(read_current_config(settings.string()), (EnvMap{{"A", "new"}, {"N", "7"}, {"O", ""}}));
}

// Each text fails to parse and is treated as an empty object. It is still backed up byte for byte
// before being replaced.
TEST(WriteConfig, AFileThatDoesNotParseIsBackedUpAndReplaced) {
    for (const std::string old_text : {"", "{", "{\"a\":1} x", "\xEF\xBB\xBF{\"a\":1}", "[1e400]"}) {
        ScratchDirectory dir;
        const fs::path settings = dir.write("settings.json", old_text);
        ASSERT_TRUE(write_config(settings.string(), {{"A", "1"}}, 5).ok()) << old_text;
        EXPECT_EQ(read_bytes(settings), "{\n  \"env\": {\n    \"A\": \"1\"\n  }\n}") << old_text;
        const auto names = backup_names(settings);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(read_bytes(dir / *names.begin()), old_text);
    }
}

// An empty map still causes a rewrite, with a backup, "1.50" written as 1.5 and an "env" object
// added.
TEST(WriteConfig, AnEmptyEnvStillRewritesTheFileAndAddsAnEnvObject) {
    ScratchDirectory dir;
    const fs::path settings = dir.write("settings.json", R"({"b":[1,2],"a":1.50})");
    ASSERT_TRUE(write_config(settings.string(), {}, 5).ok());
    EXPECT_EQ(read_bytes(settings), "{\n  \"a\": 1.5,\n  \"b\": [\n    1,\n    2\n  ],\n  \"env\": {}\n}");
    EXPECT_EQ(backup_names(settings).size(), 1u);
}

// A document that cannot take the values is rejected before any backup or prune: repeating
// the call must not add backups and push older ones out.
TEST(WriteConfig, RejectsATopLevelNonObjectAndANonObjectEnvBeforeBackupAndPrune) {
    const struct {
        const char* text;
        const char* rejection;
    } cases[] = {
        {"[1]", "settings.json 顶层非对象"},   {"\"text\"", "settings.json 顶层非对象"},
        {"null", "settings.json 顶层非对象"},  {R"({"env":"s"})", "env 字段非对象"},
        {R"({"env":1})", "env 字段非对象"},    {R"({"env":[]})", "env 字段非对象"},
        {R"({"env":null})", "env 字段非对象"},
    };
    // The .yaml name checks that the rejection uses the fixed "settings.json" wording and the
    // config.json.bak. prefix. keepRecent 1 would push out config.json.bak.1 if a backup had been
    // taken and pruned, so its survival proves neither happened.
    for (const auto& c : cases) {
        ScratchDirectory dir;
        const fs::path settings = dir.write("config.yaml", c.text);
        fs::last_write_time(settings, file_time_at(1'700'000'100));
        const fs::path old_backup = dir.write("config.json.bak.1", "old");
        fs::last_write_time(old_backup, file_time_at(1'700'000'000));

        const auto status = write_config(settings.string(), {{"A", "1"}}, 1);
        ASSERT_FALSE(status.ok()) << c.text;
        EXPECT_EQ(status.error(), c.rejection) << c.text;
        EXPECT_EQ(read_bytes(settings), c.text);
        EXPECT_EQ(backup_names(settings), std::set<std::string>{"config.json.bak.1"}) << c.text;
        EXPECT_EQ(read_bytes(old_backup), "old");
    }
}

// A settings file its owner made read-only: writing and restoring fail before any backup is
// taken or pruned. Root may write any file, so the calls run as an ordinary user.
TEST(WriteConfig, AReadOnlyFileIsRefusedBeforeBackupAndPrune) {
    ScratchDirectory dir;
    // 0777 lets the unprivileged child enter the scratch directory. The settings file itself is
    // 0444, so it can be read but not written.
    fs::permissions(dir.path(), fs::perms(0777));
    const fs::path settings = dir.write("settings.json", "{}");
    fs::permissions(settings, fs::perms(0444));
    const fs::path old_backup = dir.write("settings.json.bak.1", R"({"env":{}})");
    fs::permissions(old_backup, fs::perms(0644));

    // The identity change happens in a forked child, so the test process keeps its own user for
    // the checks after waitpid.
    const pid_t pid = fork();
    if (pid == 0) {
        // 65534 is used as an unprivileged uid and gid. Exit code 3 marks "cannot run as an
        // ordinary user", which becomes a skip.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (::access(settings.c_str(), R_OK) != 0) _exit(3);
        // A denial must begin with the step's own prefix and end with EACCES, error 13, so a
        // failure for any other reason does not pass.
        const auto denied = [](const Status& status, std::string_view prefix) {
            return !status.ok() && status.error().starts_with(prefix) && status.error().ends_with("(os error 13)");
        };
        // keepRecent 0 would remove every backup if pruning ran, so settings.json.bak.1 still
        // being there afterwards shows the refusal came first. Exit codes 1 and 2 tell which call
        // was not denied.
        if (!denied(write_config(settings.string(), {{"A", "1"}}, 0), "写 " + settings.string() + ": ")) _exit(1);
        if (!denied(restore_backup(settings.string(), old_backup.string()), "恢复失败: ")) _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no ordinary user can reach the scratch directory";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(backup_names(settings), std::set<std::string>{"settings.json.bak.1"});
    EXPECT_EQ(read_bytes(settings), "{}");
}

// Each failure names its step: reading a directory gives EISDIR (21), and invalid UTF-8 gives a
// read error without taking a backup. A file standing in for "sub"'s parent makes directory
// creation fail.
TEST(WriteConfig, ReadAndDirectoryFailuresNameTheirStep) {
    ScratchDirectory dir;
    const fs::path folder = dir / "folder";
    fs::create_directories(folder);
    auto status = write_config(folder.string(), {}, 5);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "读 " + folder.string() + ": Is a directory (os error 21)");

    const fs::path latin1 = dir.write("latin1.json", "{\"a\":\"\xE9\"}");
    status = write_config(latin1.string(), {}, 5);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "读 " + latin1.string() + ": stream did not contain valid UTF-8");
    EXPECT_TRUE(backup_names(latin1).empty());

    const fs::path blocker = dir.write("blocker", "");
    status = write_config((blocker / "sub/settings.json").string(), {}, 5);
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error(), StartsWith("创建目录失败: "));
    EXPECT_THAT(status.error(), HasSubstr("(os error "));
}

// Six backups (one of them a directory, which cannot be removed) and keepRecent 5: the new
// backup counts, so the two oldest by last-write time go.
TEST(WriteConfig, PruneRemovesTheOldestBackupsByLastWriteTime) {
    ScratchDirectory dir;
    const fs::path settings = dir.write("settings.json", "{}");
    fs::last_write_time(settings, file_time_at(1'700'000'900));
    const fs::path directory_backup = dir / "settings.json.bak.dir";
    fs::create_directory(directory_backup);
    fs::last_write_time(directory_backup, file_time_at(1'700'000'000));
    // Names and times disagree on purpose: the times decide.
    const std::pair<const char*, std::int64_t> files[] = {
        {"settings.json.bak.9", 1'700'000'100}, {"settings.json.bak.1", 1'700'000'500},
        {"settings.json.bak.old", 1'700'000'200}, {"settings.json.bak.5", 1'700'000'400},
        {"settings.json.bak.7", 1'700'000'300},
    };
    for (const auto& [name, time] : files) fs::last_write_time(dir.write(name, "{}"), file_time_at(time));
    dir.write("other.json.bak.1", "{}");

    ASSERT_TRUE(write_config(settings.string(), {}, 5).ok());
    const auto names = backup_names(settings);
    EXPECT_EQ(names.size(), 6u) << "five kept, and the directory that could not be removed";
    EXPECT_TRUE(names.contains("settings.json.bak.dir"));
    EXPECT_FALSE(names.contains("settings.json.bak.9")) << "the oldest file";
    for (const char* kept : {"settings.json.bak.old", "settings.json.bak.7", "settings.json.bak.5",
                             "settings.json.bak.1"}) {
        EXPECT_TRUE(names.contains(kept)) << kept;
    }
    EXPECT_TRUE(fs::exists(dir / "other.json.bak.1"));
}

// With 0 every backup goes, the one just taken included. With the largest uint32 none go, so there
// are 3: the two old ones and the new one.
TEST(WriteConfig, KeepRecentZeroRemovesEveryBackupAndALargeCountNone) {
    for (const std::uint32_t keep : {0u, 4294967295u}) {
        ScratchDirectory dir;
        const fs::path settings = dir.write("settings.json", "{}");
        dir.write("settings.json.bak.1", "{}");
        dir.write("settings.json.bak.2", "{}");
        ASSERT_TRUE(write_config(settings.string(), {}, keep).ok());
        EXPECT_EQ(backup_names(settings).size(), keep == 0 ? 0u : 3u) << keep;
    }
}

// Backup names have a resolution of one second; a taken name never loses its content.
TEST(WriteConfig, BackupsInTheSameSecondKeepEveryVersion) {
    ScratchDirectory dir;
    const fs::path settings = dir.write("settings.json", "first");
    const auto one = take_backup(settings, 1'700'000'000);
    dir.write("settings.json", "second");
    const auto two = take_backup(settings, 1'700'000'000);
    ASSERT_TRUE(one.ok() && two.ok());
    EXPECT_EQ(one->filename(), "settings.json.bak.1700000000");
    EXPECT_EQ(two->filename(), "settings.json.bak.1700000000.1");
    EXPECT_EQ(read_bytes(*one), "first");
    EXPECT_EQ(read_bytes(*two), "second");

    // Two writes in quick succession: each backup holds the version it saved.
    ScratchDirectory quick;
    const fs::path target = quick.write("settings.json", "{\"v\":0}");
    ASSERT_TRUE(write_config(target.string(), {{"V", "1"}}, 5).ok());
    ASSERT_TRUE(write_config(target.string(), {{"V", "2"}}, 5).ok());
    std::set<std::string> contents;
    for (const auto& name : backup_names(target)) contents.insert(read_bytes(quick / name));
    EXPECT_EQ(contents, (std::set<std::string>{"{\"v\":0}", "{\n  \"env\": {\n    \"V\": \"1\"\n  },\n  \"v\": 0\n}"}));
}

// Writing through the link changes the file it points to, and the link itself is not replaced by a
// regular file.
TEST(WriteConfig, ALinkedSettingsFileStaysALink) {
    ScratchDirectory dir;
    const fs::path real = dir.write("dotfiles/settings.json", "{}");
    const fs::path link = dir / "home/settings.json";
    fs::create_directories(link.parent_path());
    fs::create_symlink(real, link);
    ASSERT_TRUE(write_config(link.string(), {{"A", "1"}}, 5).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(real), "{\n  \"env\": {\n    \"A\": \"1\"\n  }\n}");
}

// A link whose file does not exist yet (dotfiles laid out before the first write) is kept,
// and the file is made where it points, as a plain write would; relative links and links
// to links included.
TEST(WriteConfig, ALinkToAFileNotYetWrittenStaysALink) {
    ScratchDirectory dir;
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "home");
    fs::create_symlink("../dotfiles/settings.json", dir / "home/settings.json");
    fs::create_symlink(dir / "home/settings.json", dir / "home/second.json");
    for (const char* name : {"settings.json", "second.json"}) {
        const fs::path link = dir / "home" / name;
        ASSERT_TRUE(write_config(link.string(), {{"A", name}}, 5).ok()) << name;
        EXPECT_TRUE(fs::is_symlink(link)) << name;
        EXPECT_EQ(read_bytes(dir / "dotfiles/settings.json"),
                  std::string("{\n  \"env\": {\n    \"A\": \"") + name + "\"\n  }\n}");
        fs::remove(dir / "dotfiles/settings.json");
    }
}

// Links that lead round in a circle fail as a plain write would, and stay links.
TEST(WriteConfig, ALinkLoopFailsAndStaysALink) {
    ScratchDirectory dir;
    fs::create_symlink("b.json", dir / "a.json");
    fs::create_symlink("a.json", dir / "b.json");
    const auto status = write_config((dir / "a.json").string(), {{"A", "1"}}, 5);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "写 " + (dir / "a.json").string() + ": Too many levels of symbolic links (os error 40)");
    EXPECT_TRUE(fs::is_symlink(dir / "a.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.json"));
}

// Only members of env whose values are strings are returned: empty strings are kept, while
// numbers, booleans, objects and null are dropped.
TEST(ReadCurrentConfig, AnswersOnlyTheStringMembersOfEnv) {
    ScratchDirectory dir;
    const fs::path settings =
        dir.write("settings.json", R"({"env":{"S":"x","E":"","N":1,"B":true,"O":{},"Z":null},"T":"top"})");
    EXPECT_EQ(read_current_config(settings.string()), (EnvMap{{"E", ""}, {"S", "x"}}));
    // A non-object env, a non-object document, unparseable text, a missing env and a missing file
    // all give an empty map, not an error.
    for (const char* text : {R"({"env":"s"})", "[]", "{", R"({"other":{"A":"1"}})"}) {
        dir.write("settings.json", text);
        EXPECT_TRUE(read_current_config(settings.string()).empty()) << text;
    }
    EXPECT_TRUE(read_current_config((dir / "missing.json").string()).empty());
}

// "%USERPROFILE%" stands for USERPROFILE, or HOME when USERPROFILE is not set; backslashes
// in the target separate components.
TEST(WriteConfig, ThroughHubInvokeExpandsTheUserProfile) {
    const std::string target = R"({"target":"%USERPROFILE%\\.claude\\settings.json","env":{"K":"v"},"keepRecent":5})";
    ScratchDirectory profile;
    auto run = test_support::run_hub_invoke({"write_config", target}, {{"USERPROFILE", profile.path().string()}});
    EXPECT_EQ(run.output, "ok null\n");
    EXPECT_EQ(read_bytes(profile / ".claude/settings.json"), "{\n  \"env\": {\n    \"K\": \"v\"\n  }\n}");

    ScratchDirectory home;
    // With USERPROFILE unset, "%USERPROFILE%" expands to HOME.
    run = test_support::run_hub_invoke({"write_config", target},
                                       {{"USERPROFILE", test_support::kUnset}, {"HOME", home.path().string()}});
    EXPECT_EQ(run.output, "ok null\n");
    EXPECT_TRUE(fs::exists(home / ".claude/settings.json"));

    // The answer is the env map printed as compact JSON after "ok".
    run = test_support::run_hub_invoke({"read_current_config", R"({"target":"%USERPROFILE%\\.claude\\settings.json"})"},
                                       {{"USERPROFILE", profile.path().string()}});
    EXPECT_EQ(run.output, "ok {\"K\":\"v\"}\n");
}

}  // namespace
}  // namespace hub
