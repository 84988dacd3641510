// write_config and restore_backup killed with SIGKILL at random moments, over and over, on a
// settings file of several MB, through the real hub-invoke program. After every kill the
// settings file must still be one whole JSON document, and every file named as a backup must
// be a byte-for-byte copy of some content the settings file had before, and at most one
// temporary file of a killed writer may be left. At the end, a clean write leaves none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "common/json_text.hpp"
#include "test_support/scratch_directory.hpp"

extern char** environ;

namespace hub {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::read_bytes;

constexpr int kWantedKills = 100;
constexpr int kMaxRounds = 600;  // a bound on the run, should most kills come too late
constexpr std::uint32_t kKeepRecent = 5;

std::size_t digest(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

// About 3 MB: a padding array of long strings beside the env object.
std::string first_settings_text() {
    json::Json document;
    document["env"] = {{"GEN", "start"}};
    document["padding"] = json::Json::array();
    for (int i = 0; i < 3000; ++i) document["padding"].push_back(std::to_string(i) + std::string(1000, 'p'));
    return json::compact(document);
}

pid_t start_hub_invoke(const std::string& command, const std::string& payload) {
    std::vector<std::string> args{HUB_INVOKE_PATH, command, payload};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

struct Ending {
    bool killed = false;  // SIGKILL landed while the command ran
    int exit_code = -1;
};

Ending reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class KillLoop : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("USERPROFILE", dir_.path().c_str(), 1);
        const std::string text = first_settings_text();
        settings_ = dir_.write("settings.json", text);
        seen_.insert(digest(text));
    }

    std::string write_payload(const std::string& generation) const {
        return json::compact(json::Json{
            {"target", settings_.string()}, {"env", {{"GEN", generation}}}, {"keepRecent", kKeepRecent}});
    }
    std::string restore_payload(const fs::path& backup) const {
        return json::compact(json::Json{{"target", settings_.string()}, {"bakPath", backup.string()}});
    }

    std::vector<fs::path> entries_named(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        }
        return found;
    }
    std::vector<fs::path> backups() const { return entries_named("settings.json.bak."); }

    // The settings file is whole; every backup holds content the settings file had.
    void check_files(const std::string& when) {
        const std::string text = read_bytes(settings_);
        const auto document = json::parse_strict(text);
        ASSERT_TRUE(document.ok() && document->is_object() && document->contains("env")) << when;
        seen_.insert(digest(text));
        for (const fs::path& backup : backups()) {
            ASSERT_TRUE(seen_.contains(digest(read_bytes(backup))))
                << when << ": " << backup.filename() << " is not a complete copy of earlier settings";
        }
        // A writer holds one temporary file at a time, and the next one clears it away.
        ASSERT_LE(entries_named(".settings.json.tmp-").size(), 1u) << when << ": temporary files pile up";
    }

    // Runs the command to its end and gives how long it took.
    Clock::duration clean_run(const std::string& command, const std::string& payload) {
        const auto start = Clock::now();
        const Ending ending = reap(start_hub_invoke(command, payload));
        const auto took = Clock::now() - start;
        EXPECT_EQ(ending.exit_code, 0) << command;
        check_files("after a clean " + command);
        return took;
    }

    test_support::ScratchDirectory dir_;
    fs::path settings_;
    std::unordered_set<std::size_t> seen_;
};

TEST_F(KillLoop, KilledWritersNeverTearTheSettingsFileOrABackup) {
    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << std::endl;
    std::mt19937 rng(seed);

    Clock::duration write_time = clean_run("write_config", write_payload("clean-0"));
    write_time = std::max(write_time, clean_run("write_config", write_payload("clean-1")));
    const Clock::duration restore_time = clean_run("restore_backup", restore_payload(backups().front()));
    ASSERT_FALSE(HasFatalFailure());

    // The moment of each kill is drawn from [0, span]. A command's run time changes with the
    // machine's load, so each span follows what was seen: shorter after a command that ended
    // before its kill, a little longer after one that was killed.
    using Micros = std::chrono::microseconds;
    Micros write_span = std::chrono::duration_cast<Micros>(write_time);
    Micros restore_span = std::chrono::duration_cast<Micros>(restore_time);

    const auto started = Clock::now();
    int kills = 0;
    int round = 0;
    for (; round < kMaxRounds && kills < kWantedKills; ++round) {
        const auto candidates = backups();
        const bool restore = !candidates.empty() && rng() % 3 == 0;
        const std::string command = restore ? "restore_backup" : "write_config";
        const std::string payload = restore ? restore_payload(candidates[rng() % candidates.size()])
                                            : write_payload("round-" + std::to_string(round));
        Micros& span = restore ? restore_span : write_span;
        const auto delay = Micros(std::uniform_int_distribution<long>(0, span.count())(rng));

        const pid_t pid = start_hub_invoke(command, payload);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        const Ending ending = reap(pid);
        if (ending.killed) {
            ++kills;
            span = span * 11 / 10;
        } else {
            span = std::max(Micros(1000), span * 3 / 4);
            ASSERT_EQ(ending.exit_code, 0) << command << " ended by itself but failed";
        }
        check_files("round " + std::to_string(round) + ", " + command + " killed after " +
                    std::to_string(delay.count()) + " us");
        ASSERT_FALSE(HasFatalFailure());
    }
    const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::cout << kills << " kills in " << round << " rounds, " << seconds << " s" << std::endl;
    EXPECT_GE(kills, kWantedKills);

    clean_run("write_config", write_payload("final"));
    EXPECT_LE(backups().size(), kKeepRecent);
    EXPECT_TRUE(entries_named(".settings.json.tmp-").empty()) << "temporary files of killed writers are left";
}

}  // namespace
}  // namespace hub
