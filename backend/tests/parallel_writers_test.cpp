// Writers in separate processes take turns: many real hub-invoke calls at once on one settings
// file and on one configs.json, and no call's change is lost. Built for Linux and for Windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/json_text.hpp"
#include "engine/saved_configs/saved_configs.hpp"
#include "platform/utf8_path.hpp"
#include "support/program_run.hpp"
#include "support/scratch_directory.hpp"

namespace hub {
namespace {

using test_support::ProgramRun;
using test_support::read_bytes;
using test_support::run_hub_invoke;
using test_support::ScratchDirectory;

constexpr int kWriters = 8;    // processes at a time
constexpr int kCallsEach = 4;  // one after another per writer
constexpr std::uint32_t kKeepRecent = 3;

std::string key_of(int writer, int call) { return "K" + std::to_string(writer) + "_" + std::to_string(call); }

// Every writer's calls, all writers at once; gives each call's output by its key.
std::map<std::string, std::string> run_writers(const std::function<ProgramRun(const std::string& key)>& call) {
    std::vector<std::vector<std::string>> outputs(kWriters);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int n = 0; n < kCallsEach; ++n) outputs[writer].push_back(call(key_of(writer, n)).output);
        });
    }
    for (auto& thread : writers) thread.join();
    std::map<std::string, std::string> by_key;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int n = 0; n < kCallsEach; ++n) by_key[key_of(writer, n)] = outputs[writer][n];
    }
    return by_key;
}

class ParallelWriters : public ::testing::Test {
protected:
    ScratchDirectory profile_;
    EnvMap env_{{"USERPROFILE", platform::utf8_from_path(profile_.path())}};
};

TEST_F(ParallelWriters, EveryWriteConfigKeepsItsKey) {
    // The file exists from the start, so every call also takes a backup and prunes.
    profile_.write("settings.json", R"({"env":{"FIRST":"0"},"other":true})");
    const auto outputs = run_writers([&](const std::string& key) {
        const json::Json payload{
            {"target", "%USERPROFILE%\\settings.json"}, {"env", {{key, "v"}}}, {"keepRecent", kKeepRecent}};
        return run_hub_invoke({"write_config", json::compact(payload)}, env_);
    });

    const auto document = json::parse_strict(read_bytes(profile_ / "settings.json"));
    ASSERT_TRUE(document.ok() && document->is_object());
    EXPECT_EQ(document->value("other", false), true);
    const json::Json env = document->value("env", json::Json::object());
    EXPECT_EQ(env.value("FIRST", ""), "0");
    for (const auto& [key, output] : outputs) {
        EXPECT_EQ(output, "ok null\n") << key;
        EXPECT_EQ(env.value(key, ""), "v") << key << " was answered ok but is lost";
    }
    std::size_t backups = 0;
    for (const auto& name : test_support::entry_names(profile_.path())) backups += name.starts_with("settings.json.bak.");
    EXPECT_EQ(backups, kKeepRecent) << "each prune runs alone and leaves the count it keeps";
}

TEST_F(ParallelWriters, EverySaveConfigKeepsItsProfile) {
    const auto outputs = run_writers([&](const std::string& key) {
        const json::Json payload{{"name", key}, {"env", {{"K", key}}}};
        return run_hub_invoke({"save_config", json::compact(payload)}, env_);
    });

    const auto loaded = load_configs(profile_ / ".mirecastle-hub/configs.json");
    ASSERT_EQ(loaded.state, ConfigsFileState::readable);
    std::set<std::string> names;
    for (const auto& config : loaded.configs) {
        names.insert(config.name);
        EXPECT_EQ(config.env, (EnvMap{{"K", config.name}}));
    }
    for (const auto& [key, output] : outputs) {
        EXPECT_EQ(output, "ok null\n") << key;
        EXPECT_TRUE(names.contains(key)) << key << " was answered ok but is lost";
    }
    EXPECT_EQ(loaded.configs.size(), outputs.size());
}

}  // namespace
}  // namespace hub
