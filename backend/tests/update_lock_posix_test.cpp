// The update lock between real processes: another process that holds it past the wait makes
// every writing command fail with the lock's text, having written, backed up and pruned
// nothing; once the holder is gone the next call goes through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/json_text.hpp"
#include "engine/update_lock.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/background_program.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::BackgroundProgram;
using test_support::read_bytes;
using test_support::ScratchDirectory;

// Every file under `root` with its bytes.
std::map<std::string, std::string> files_under(const fs::path& root) {
    // Lock files count too: they are regular files, so a snapshot taken while they exist compares
    // them byte for byte.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = read_bytes(entry.path());
    }
    return files;
}

unsigned permissions_of(const fs::path& path) {
    struct stat info {};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // The mask keeps the permission and special bits and drops the file type.
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

struct Call {
    std::string command;
    json::Json payload;
    std::string rejection;
};

TEST(UpdateLock, AHolderPastTheWaitFailsEveryWriterAndNothingChanges) {
    ScratchDirectory profile;
    const fs::path settings = profile.write("settings.json", R"({"env":{"A":"old"}})");
    const fs::path backup = profile.write("settings.json.bak.1", R"({"env":{"A":"older"}})");
    const fs::path configs = profile.write(".mirecastle-hub/configs.json", R"({"configs":[{"name":"kept","env":{}}]})");
    BackgroundProgram settings_holder({HUB_FILE_LOCK_HOLDER, settings.string()});
    BackgroundProgram configs_holder({HUB_FILE_LOCK_HOLDER, configs.string()});
    // Reading "held" waits until each holder has its lock before any command starts.
    ASSERT_EQ(settings_holder.read_line(), "held");
    ASSERT_EQ(configs_holder.read_line(), "held");
    // The lock file sits beside settings.json as .settings.json.lock, readable and writable by its
    // owner only.
    EXPECT_EQ(permissions_of(profile / ".settings.json.lock"), 0600u);
    // Taken after the holders started, so their lock files are part of the state that must not
    // change.
    const auto before = files_under(profile.path());

    const std::string settings_busy = "锁定失败: 另一个进程正在修改 " + settings.string() + "，已等待 10 秒";
    const std::string configs_busy = "锁定: 另一个进程正在修改 " + configs.string() + "，已等待 10 秒";
    // Two writers for each locked file. The expected text names the path and the 10-second wait,
    // and differs between the two files.
    const std::vector<Call> calls{
        {"write_config", {{"target", settings.string()}, {"env", {{"A", "new"}}}, {"keepRecent", 0}}, settings_busy},
        {"restore_backup", {{"target", settings.string()}, {"bakPath", backup.string()}}, settings_busy},
        {"save_config", {{"name", "new"}, {"env", json::Json::object()}}, configs_busy},
        {"delete_config", {{"name", "kept"}}, configs_busy},
    };
    // All at once: each waits out the same bound.
    std::vector<std::string> outputs(calls.size());
    std::vector<Clock::duration> waits(calls.size());
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Each thread writes only its own slot of outputs and waits, so the vectors need no lock.
        // Running the calls together keeps the test close to one wait long.
        callers.emplace_back([&, i] {
            const auto start = Clock::now();
            outputs[i] = test_support::run_hub_invoke({calls[i].command, json::compact(calls[i].payload)},
                                                      {{"USERPROFILE", profile.path().string()}})
                             .output;
            waits[i] = Clock::now() - start;
        });
    }
    for (auto& caller : callers) caller.join();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(outputs[i], "err " + json::quote(calls[i].rejection) + "\n") << calls[i].command;
        // A call that returned the busy text sooner than kUpdateLockPatience did not wait out the
        // full bound.
        EXPECT_GE(waits[i], kUpdateLockPatience) << calls[i].command << " gave up before the wait was over";
    }
    // No write, restore, backup or prune touched any file, byte for byte.
    EXPECT_EQ(files_under(profile.path()), before) << "nothing written, backed up or pruned";
}

TEST(UpdateLock, AnEndedHolderLeavesTheLockFree) {
    ScratchDirectory profile;
    const fs::path settings = profile.write("settings.json", "{}");
    {
        BackgroundProgram holder({HUB_FILE_LOCK_HOLDER, settings.string()});
        // Leaving the block destroys the holder, so the write that follows must find the lock
        // free.
        ASSERT_EQ(holder.read_line(), "held");
    }
    // No USERPROFILE override here: the target is an absolute path.
    const auto run = test_support::run_hub_invoke(
        {"write_config", json::compact(json::Json{{"target", settings.string()}, {"env", {{"A", "1"}}}, {"keepRecent", 5}})});
    EXPECT_EQ(run.output, "ok null\n");
}

}  // namespace
}  // namespace hub
