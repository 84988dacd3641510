// A settings file or configs.json is replaced whole: a writer that dies or runs out of space
// in the middle leaves the old document, never a torn one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/json_text.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;
using test_support::read_bytes;
using test_support::ScratchDirectory;

// The new document is larger than the limit, the old one and its backup are not.
constexpr rlim_t kFileSizeLimit = 64 * 1024;

struct LimitedRun {
    bool killed_by_file_size = false;
    int exit_code = -1;
};

// Runs hub-invoke with a file-size limit, so that writing the new document fails part way:
// by default the kernel kills the writer with SIGXFSZ; with the signal ignored the write
// fails with EFBIG, as on a full disk.
LimitedRun run_hub_invoke_with_size_limit(const std::string& command, const std::string& payload,
                                          const std::string& profile, bool ignore_signal) {
    std::vector<std::string> args{HUB_INVOKE_PATH, command, payload};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string profile_entry = "USERPROFILE=" + profile;
    char* envp[] = {profile_entry.data(), nullptr};

    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
        const int null_device = open("/dev/null", O_WRONLY);
        dup2(null_device, STDOUT_FILENO);
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    LimitedRun run;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
    run.killed_by_file_size = WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string huge_env_payload(const char* extra_keys) {
    return std::string(R"({"env":{"BIG":")") + std::string(100 * 1024, 'x') + "\"}" + extra_keys + "}";
}

TEST(AtomicWrite, AWriterKilledMidWriteLeavesTheOldSettingsFile) {
    ScratchDirectory profile;
    const std::string old_text = R"({"env":{"A":"1"},"model":"m"})";
    const fs::path settings = profile.write("settings.json", old_text);
    const auto run = run_hub_invoke_with_size_limit(
        "write_config", huge_env_payload(R"(,"target":"%USERPROFILE%/settings.json","keepRecent":5)"),
        profile.path().string(), false);
    ASSERT_TRUE(run.killed_by_file_size) << "the writer must die part way through the write";
    EXPECT_EQ(read_bytes(settings), old_text);
    EXPECT_TRUE(json::parse_strict(read_bytes(settings)).ok());
}

TEST(AtomicWrite, AFailedWriteLeavesConfigsJsonAndNoTemporaryFile) {
    ScratchDirectory profile;
    const std::string old_text = "{\n  \"configs\": []\n}";
    const fs::path configs = profile.write(".mirecastle-hub/configs.json", old_text);
    const auto run = run_hub_invoke_with_size_limit("save_config", huge_env_payload(R"(,"name":"big")"),
                                                    profile.path().string(), true);
    EXPECT_EQ(run.exit_code, 1) << "the command rejects";
    EXPECT_EQ(read_bytes(configs), old_text);
    EXPECT_EQ(test_support::entry_names(configs.parent_path()), (std::set<std::string>{"configs.json", ".configs.json.lock"}));
}

}  // namespace
}  // namespace hub
