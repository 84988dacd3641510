// Temporary files that killed writers leave behind: the next write of the same file removes
// them once their writer is gone, and leaves a running writer's alone. On Windows:
// platform/tests/file_store_win_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "common/json_text.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchDirectory;

// The id of a process that has ended and been reaped.
std::uint64_t ended_process_id() {
    // The child leaves through _exit at once, skipping the exit handlers and buffered output it
    // copied from the test process. The parent reaps it with waitpid, so the returned id belongs
    // to a process that has fully ended.
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<std::uint64_t>(pid);
}

TEST(TemporaryFiles, TheNextWriteRemovesThoseOfEndedWritersOnly) {
    ScratchDirectory profile;
    const std::string gone = std::to_string(ended_process_id());
    const std::string running = std::to_string(getpid());
    const fs::path settings = profile.write("c/settings.json", "{}");
    const fs::path configs_dir = profile.path() / ".mirecastle-hub";
    // Of these six, only two are removed: those named with a dot, the target's file name, ".tmp-",
    // an ended writer's id, a dash and digits. The running id, the counter "x", another target's
    // name and a name without the leading dot all stay.
    for (const auto& name : {".settings.json.tmp-" + gone + "-0", ".settings.json.tmp-" + gone + "-7",
                             ".settings.json.tmp-" + running + "-0", ".settings.json.tmp-" + gone + "-x",
                             ".other.json.tmp-" + gone + "-0", "settings.json.tmp-" + gone + "-0"}) {
        profile.write("c/" + name, "partial");
    }
    // A directory with a matching stale name is left in place, as the expected listing shows.
    fs::create_directories(profile / ("c/.settings.json.tmp-" + gone + "-9"));
    profile.write(".mirecastle-hub/.configs.json.tmp-" + gone + "-3", "partial");
    profile.write(".mirecastle-hub/.configs.json.tmp-" + running + "-3", "partial");
    // USERPROFILE points at the scratch directory, so save_config's configs.json lands under its
    // .mirecastle-hub.
    const std::map<std::string, std::string> env{{"USERPROFILE", profile.path().string()}};

    const std::string listed =
        test_support::run_hub_invoke({"list_backups", json::compact(json::Json{{"target", settings.string()}})}, env).output;
    EXPECT_EQ(listed, "ok []\n") << "a temporary file is never a backup";
    const auto run = test_support::run_hub_invoke(
        {"write_config", json::compact(json::Json{{"target", settings.string()}, {"env", {{"A", "1"}}}, {"keepRecent", 0}})}, env);
    EXPECT_EQ(run.output, "ok null\n");
    // The write adds settings.json's lock file and, with keepRecent 0, leaves no backup beside it.
    EXPECT_EQ(test_support::entry_names(settings.parent_path()),
              (std::set<std::string>{"settings.json", ".settings.json.lock", ".settings.json.tmp-" + running + "-0",
                                     ".settings.json.tmp-" + gone + "-x", ".other.json.tmp-" + gone + "-0",
                                     "settings.json.tmp-" + gone + "-0", ".settings.json.tmp-" + gone + "-9"}));

    // Writing configs.json clears the ended writer's temporary there too and keeps the running
    // one.
    EXPECT_EQ(test_support::run_hub_invoke({"save_config", R"({"name":"a","env":{}})"}, env).output, "ok null\n");
    EXPECT_EQ(test_support::entry_names(configs_dir),
              (std::set<std::string>{"configs.json", ".configs.json.lock", ".configs.json.tmp-" + running + "-3"}));
}

}  // namespace
}  // namespace hub
