// Deeply nested documents: the reader's one depth limit, the writer's walk without
// recursion, and what the commands make of files nested beyond the limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "common/json_text.hpp"
#include "engine/pretty_json.hpp"
#include "engine/saved_configs/saved_configs.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using json::kMaxNestingDepth;
using test_support::read_bytes;
using test_support::run_hub_invoke;
using test_support::ScratchDirectory;

// `levels` arrays and objects, alternating, around the scalar 1: [{"k":[{"k":1}]}] is 4.
std::string nested_text(std::size_t levels) {
    // Openings are collected outermost first and closings in the same order, then the closings are
    // reversed. For example, 2 levels give open "[{\"k\":" and close "]}", so the result is
    // [{"k":1}].
    std::string open;
    std::string close;
    for (std::size_t level = 0; level < levels; ++level) {
        open += level % 2 == 0 ? "[" : "{\"k\":";
        close += level % 2 == 0 ? "]" : "}";
    }
    return open + "1" + std::string(close.rbegin(), close.rend());
}

// Builds the array through a pointer to the innermost array instead of by recursion, so a million
// levels cost no stack. Level 1 is the root, so 3 levels give [[[]]].
json::Json nested_arrays(std::size_t levels) {
    json::Json root = json::Json::array();
    json::Json* innermost = &root;
    for (std::size_t level = 1; level < levels; ++level) {
        innermost->push_back(json::Json::array());
        innermost = &innermost->back();
    }
    return root;
}

TEST(DeepNesting, TheReaderTakesTheLimitAndNotOneLevelMore) {
    EXPECT_TRUE(json::parse_strict(nested_text(kMaxNestingDepth)).ok());
    // One level past the limit and a million levels both give the same error text.
    for (const std::size_t levels : {kMaxNestingDepth + 1, std::size_t{1'000'000}}) {
        const auto parsed = json::parse_strict(nested_text(levels));
        ASSERT_FALSE(parsed.ok()) << levels;
        EXPECT_EQ(parsed.error(), "nested deeper than 512 levels");
    }
    // Depth counts open containers, not values: a long flat array is one level.
    std::string flat = "[1";
    for (int element = 1; element < 1'000'000; ++element) flat += ",1";
    EXPECT_TRUE(json::parse_strict(flat + "]").ok());
}

TEST(DeepNesting, TheWriterRoundTripsTheLimitAndRefusesAMillionLevelsWithoutRecursing) {
    // Values at the limit and one level below it are written and read back as equal.
    for (const auto& text : {nested_text(kMaxNestingDepth), nested_text(kMaxNestingDepth - 1)}) {
        const json::Json value = *json::parse_strict(text);
        const auto written = pretty_json_text(value);
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(*json::parse_strict(*written), value);
    }
    // Two-space indent with each element on its own line. Empty containers stay as [] and {}.
    EXPECT_EQ(*pretty_json_text(*json::parse_strict(R"([[],{"a":[1,{}]}])")),
              "[\n  [],\n  {\n    \"a\": [\n      1,\n      {}\n    ]\n  }\n]");

    // The writer refuses a value that is too deep with the same text the reader uses.
    const auto written = pretty_json_text(nested_arrays(1'000'000));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "nested deeper than 512 levels");
    EXPECT_FALSE(pretty_json_text(nested_arrays(kMaxNestingDepth + 1)).ok());
    EXPECT_TRUE(pretty_json_text(nested_arrays(kMaxNestingDepth)).ok());
}

TEST(DeepNesting, ASettingsFileBeyondTheLimitIsOneThatDoesNotParse) {
    // 44,000 levels lies past the limit and kMaxNestingDepth sits exactly at it. The outer
    // {"deep":...} object adds one level to nested_text(levels - 1), so the file is `levels` deep.
    for (const std::size_t levels : {std::size_t{44'000}, kMaxNestingDepth}) {
        ScratchDirectory profile;
        const std::string old_text = "{\"deep\":" + nested_text(levels - 1) + "}";
        const fs::path settings = profile.write("settings.json", old_text);
        const std::string payload =
            json::compact(json::Json{{"target", settings.string()}, {"env", {{"A", "1"}}}, {"keepRecent", 5}});
        const auto run = run_hub_invoke({"write_config", payload});
        // A file that is too deep does not make write_config fail; it is read as a file that does
        // not parse.
        ASSERT_EQ(run.output, "ok null\n") << levels;

        const auto names = test_support::entry_names(profile.path());
        // entry_names is sorted, so the ".lock" name comes first, then "settings.json", then the
        // backup name, which is why rbegin is the backup.
        ASSERT_EQ(names.size(), 3u) << "the file, one backup and the lock file";
        EXPECT_EQ(read_bytes(profile / *names.rbegin()), old_text) << "the backup keeps the old text";
        const json::Json written = *json::parse_strict(read_bytes(settings));
        EXPECT_EQ(written["env"], (json::Json{{"A", "1"}}));
        // Past the limit, the document becomes the env object alone. At the limit, every other
        // member is kept.
        if (levels > kMaxNestingDepth) {
            EXPECT_EQ(written.size(), 1u) << "an unparsable file is replaced by the env object alone";
        } else {
            json::Json expected = *json::parse_strict(old_text);
            expected["env"] = {{"A", "1"}};
            EXPECT_EQ(written, expected) << "a file at the limit keeps everything";
        }
    }
}

TEST(DeepNesting, ADeepConfigsFileListsEmptyAndIsKeptAsideOnSave) {
    ScratchDirectory profile;
    // 100,000 nested arrays as the value of "configs", far past the reading limit.
    const std::string deep = "{\"configs\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    const fs::path configs = profile.write(".mirecastle-hub/configs.json", deep);
    const std::map<std::string, std::string> env{{"USERPROFILE", profile.path().string()}};

    // list_configs answers with an empty list instead of failing. save_config then writes a new
    // file holding only "a".
    EXPECT_EQ(run_hub_invoke({"list_configs"}, env).output, "ok []\n");
    EXPECT_EQ(run_hub_invoke({"save_config", R"({"name":"a","env":{}})"}, env).output, "ok null\n");
    const auto loaded = load_configs(configs);
    ASSERT_EQ(loaded.configs.size(), 1u);
    EXPECT_EQ(loaded.configs[0].name, "a");
    bool kept = false;
    // The unreadable file is kept aside under the "configs.json.unreadable." prefix. The loop
    // looks for any such entry whose bytes equal the deep text.
    for (const auto& name : test_support::entry_names(configs.parent_path())) {
        if (name.starts_with("configs.json.unreadable.")) kept = kept || read_bytes(configs.parent_path() / name) == deep;
    }
    EXPECT_TRUE(kept) << "the unreadable file is kept aside byte for byte";
}

TEST(DeepNesting, RepeatedKeysAreFoundAtEveryPlaceTheRulesLookAt) {
    // A skipped member nested to the limit with long keys reads like any other.
    std::string skipped;
    // kMaxNestingDepth - 1 objects with 4096-character keys. Inside the outer object they reach
    // the limit exactly, so the skipped member still reads.
    for (std::size_t level = 1; level < kMaxNestingDepth; ++level) skipped += "{\"" + std::string(4096, 'k') + "\":";
    skipped += "1" + std::string(kMaxNestingDepth - 1, '}');
    // Entries in object form and in the array form ["b",{}] are both read, and the second is named
    // "b".
    const std::string entries = R"([{"name":"a","env":{"X":"1"}},["b",{}]])";
    const auto read = read_saved_configs(R"({"skip":)" + skipped + R"(,"configs":)" + entries + "}");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1].name, "b");

    // A repeated key makes the text unreadable wherever the rules read it. That covers a top-level
    // "configs", an entry's "name" or "env", and an entry inside a top-level array.
    const char* unreadable[] = {
        R"({"configs":[],"configs":[]})",
        R"({"configs":[{"name":"a","name":"b","env":{}}]})",
        R"({"configs":[{"name":"a","env":{}},{"name":"b","env":{},"env":{}}]})",
        R"([[{"name":"a","env":{},"env":{}}]])",
    };
    for (const char* text : unreadable) EXPECT_FALSE(read_saved_configs(text)) << text;
    // Repeats are tolerated where the rules do not look: inside an env map, in unrelated members,
    // and in nested objects that are never read.
    const char* readable[] = {
        R"({"configs":[{"name":"a","env":{"K":"1","K":"2"}}],"other":1,"other":2})",
        R"({"configs":[{"name":"a","env":{},"x":{"name":1,"name":2}}]})",
        R"({"x":{"configs":1,"configs":2},"configs":[]})",
    };
    for (const char* text : readable) EXPECT_TRUE(read_saved_configs(text)) << text;
}

}  // namespace
}  // namespace hub
