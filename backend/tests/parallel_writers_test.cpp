// Writers in separate processes take turns: many real hub-invoke calls at once on one settings
// file and on one configs.json, and no call's change is lost. Built for Linux and for Windows.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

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
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::read_bytes;
using test_support::run_hub_invoke;
using test_support::ScratchDirectory;

constexpr int kWriters = 8;    // processes at a time
constexpr int kCallsEach = 4;  // one after another per writer
constexpr std::uint32_t kKeepRecent = 3;

#ifdef _WIN32
// Other names of `file` as Windows reads paths: with a trailing dot or blank, which the
// system drops, and in capitals.
std::vector<fs::path> other_names_of(const ScratchDirectory&, const fs::path& file) {
    std::wstring upper = file.wstring();
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return {file.wstring() + L".", file.wstring() + L" ", upper};
}
#else
// Other names of `file` in `dir`, each through a link: one to the file, one to a link to
// it, and one through a link to its directory.
std::vector<fs::path> other_names_of(const ScratchDirectory& dir, const fs::path& file) {
    fs::create_symlink(fs::path("real") / file.filename(), dir / "alias.json");
    fs::create_symlink(dir / "alias.json", dir / "chain.json");
    fs::create_directory_symlink(file.parent_path(), dir / "linked");
    return {dir / "alias.json", dir / "chain.json", dir / "linked" / file.filename()};
}
#endif

std::string key_of(int writer, int call) { return "K" + std::to_string(writer) + "_" + std::to_string(call); }

// Every writer's calls, all writers at once; gives each call's output by its key.
std::map<std::string, std::string> run_writers(
    const std::function<ProgramRun(int writer, const std::string& key)>& call) {
    std::vector<std::vector<std::string>> outputs(kWriters);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int n = 0; n < kCallsEach; ++n) outputs[writer].push_back(call(writer, key_of(writer, n)).output);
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
    const auto outputs = run_writers([&](int, const std::string& key) {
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

// Writers that reach one settings file by different names (links to it, a linked directory;
// on Windows a trailing dot) take turns all the same, whether the file is there from the
// start or made by the first of them through a link that leads nowhere yet.
TEST_F(ParallelWriters, WritersThroughEveryNameOfOneFileTakeTurns) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "the file exists" : "the file is made by the writers");
        ScratchDirectory dir;
        const fs::path file = dir / "real" / "settings.json";
        fs::create_directories(file.parent_path());
        if (exists) dir.write("real/settings.json", R"({"env":{}})");
        const std::vector<fs::path> names = other_names_of(dir, file);
        ASSERT_FALSE(names.empty());

        const auto outputs = run_writers([&](int writer, const std::string& key) {
            const fs::path& name = writer == 0 ? file : names[static_cast<std::size_t>(writer) % names.size()];
            const json::Json payload{
                {"target", platform::utf8_from_path(name)}, {"env", {{key, "v"}}}, {"keepRecent", kKeepRecent}};
            return run_hub_invoke({"write_config", json::compact(payload)}, env_);
        });

        const auto document = json::parse_strict(read_bytes(file));
        ASSERT_TRUE(document.ok() && document->is_object());
        const json::Json env = document->value("env", json::Json::object());
        int lost = 0;
        for (const auto& [key, output] : outputs) {
            EXPECT_EQ(output, "ok null\n") << key;
            lost += env.value(key, "") != "v";
        }
        EXPECT_EQ(lost, 0) << "of " << outputs.size() << " answered keys";
        for (const auto& name : names) EXPECT_NE(name, file);
    }
}

TEST_F(ParallelWriters, EverySaveConfigKeepsItsProfile) {
    const auto outputs = run_writers([&](int, const std::string& key) {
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
