// configs.json: its exact layout, the strict reading rules, and the three commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/env_map.hpp"
#include "engine/saved_configs/saved_configs.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;
using test_support::read_bytes;
using test_support::ScratchDirectory;

// Collects names in file order, so order and duplicates both show in the comparisons.
std::vector<std::string> names_of(const std::vector<SavedConfig>& configs) {
    std::vector<std::string> names;
    for (const auto& config : configs) names.push_back(config.name);
    return names;
}

// Reads the file back through the same loader the commands use, so tests see what a later command
// would see.
std::vector<std::string> listed_names(const fs::path& file) { return names_of(load_configs(file).configs); }

// A file is written with two-space indentation and no trailing newline. Env keys are sorted by
// byte order, so the saved {"B","A"} becomes A then B, and quotes and "\n" are escaped while
// non-ASCII is written as is. The file is owner-only 0600, and the missing .mirecastle-hub
// directory is created on the way.
TEST(SavedConfigs, WritesTheExactLayoutOwnerOnly) {
    ScratchDirectory dir;
    const fs::path file = dir / ".mirecastle-hub/configs.json";
    // Deleting a name that is not there still writes the file, which gives a missing file its
    // empty list.
    ASSERT_TRUE(delete_config(file, "none").ok()) << "a delete creates the file with an empty list";
    EXPECT_EQ(read_bytes(file), "{\n  \"configs\": []\n}");

    ASSERT_TRUE(save_config(file, "甲 \"one\"", {{"B", "2"}, {"A", "1\n"}}).ok());
    // An empty name and an empty env are accepted and are written as "" and {}.
    ASSERT_TRUE(save_config(file, "", {}).ok());
    EXPECT_EQ(read_bytes(file),
              "{\n"
              "  \"configs\": [\n"
              "    {\n"
              "      \"name\": \"甲 \\\"one\\\"\",\n"
              "      \"env\": {\n"
              "        \"A\": \"1\\n\",\n"
              "        \"B\": \"2\"\n"
              "      }\n"
              "    },\n"
              "    {\n"
              "      \"name\": \"\",\n"
              "      \"env\": {}\n"
              "    }\n"
              "  ]\n"
              "}");
    // The 07777 mask keeps the setuid, setgid and sticky bits as well, so any extra bit makes the
    // comparison fail, not only a group or other bit.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const auto loaded = load_configs(file);
    EXPECT_EQ(loaded.state, ConfigsFileState::readable);
    EXPECT_EQ(loaded.configs[0].env, (EnvMap{{"A", "1\n"}, {"B", "2"}}));
}

// A save first removes every entry with that name and then appends the new one, so "a" saved again
// after a, b, c ends up last with its new env.
TEST(SavedConfigs, SavingAnExistingNameMovesItToTheEndWithTheNewValues) {
    ScratchDirectory dir;
    const fs::path file = dir / "configs.json";
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(save_config(file, name, {{"V", "old"}}).ok());
    ASSERT_TRUE(save_config(file, "a", {{"V", "new"}}).ok());
    const auto configs = load_configs(file).configs;
    EXPECT_EQ(names_of(configs), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(configs[2].env, (EnvMap{{"V", "new"}}));

    ASSERT_TRUE(delete_config(file, "c").ok());
    // Names are matched exactly: "A" and " a" are neither case-folded nor trimmed, so both deletes
    // succeed and remove nothing.
    ASSERT_TRUE(delete_config(file, "A").ok()) << "names compare case-sensitively";
    ASSERT_TRUE(delete_config(file, " a").ok());
    EXPECT_EQ(listed_names(file), (std::vector<std::string>{"b", "a"}));
}

// Duplicates written by hand are loaded as they stand. A save of "a" removes both copies and
// appends one, and a delete of "a" removes both.
TEST(SavedConfigs, DuplicatesAreListedAndRemovedTogether) {
    ScratchDirectory dir;
    const std::string text =
        R"({"configs":[{"name":"a","env":{"N":"1"}},{"name":"b","env":{}},{"name":"a","env":{"N":"2"}}]})";
    const fs::path file = dir.write("configs.json", text);
    EXPECT_EQ(listed_names(file), (std::vector<std::string>{"a", "b", "a"}));
    ASSERT_TRUE(save_config(file, "a", {{"N", "3"}}).ok());
    EXPECT_EQ(listed_names(file), (std::vector<std::string>{"b", "a"}));

    // The original text is put back, so the delete starts from the two copies of "a" again.
    dir.write("configs.json", text);
    ASSERT_TRUE(delete_config(file, "a").ok());
    EXPECT_EQ(listed_names(file), (std::vector<std::string>{"b"}));
}

// Entries as two-element arrays and skipped members are read, and written back in the one form.
TEST(SavedConfigs, AcceptedShapesAreRewrittenAsObjects) {
    // The top level here is an array holding a single array of entries. One entry is a [name, env]
    // pair and the other an object with an unknown member whose repeated keys are passed over.
    ScratchDirectory dir;
    const fs::path file = dir.write(
        "configs.json",
        "[[[\"x\",{\"K\":\"1\",\"K\":\"2\"}],{\"extra\":[{\"name\":1,\"name\":2}],\"env\":{},\"name\":\"y\"}]]\n");
    const auto loaded = load_configs(file);
    ASSERT_EQ(loaded.state, ConfigsFileState::readable);
    EXPECT_EQ(names_of(loaded.configs), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(loaded.configs[0].env, (EnvMap{{"K", "2"}})) << "the last value of a repeated env key counts";

    // Deleting an absent name forces a rewrite without changing any entry, which shows the written
    // form.
    ASSERT_TRUE(delete_config(file, "none").ok());
    EXPECT_EQ(read_bytes(file),
              "{\n  \"configs\": [\n"
              "    {\n      \"name\": \"x\",\n      \"env\": {\n        \"K\": \"2\"\n      }\n    },\n"
              "    {\n      \"name\": \"y\",\n      \"env\": {}\n    }\n"
              "  ]\n}");
}

// The rows below show what the reader accepts and rejects. Whitespace around the document is
// allowed, but a byte-order mark and any trailing text are not. Unknown members may repeat, while
// "configs", "name" and "env" must each appear once. Env values must be strings, a pair must have
// exactly two elements, and the top-level array must hold exactly one list. Invalid UTF-8 ("\xE9"
// alone) is rejected, and so is a number too large for a double, even in an unused member.
TEST(SavedConfigs, ReadingRules) {
    const struct {
        const char* text;
        bool readable;
    } cases[] = {
        {"{\"configs\":[]}\n", true},
        {" \t\r\n{\"other\":1,\"other\":2,\"configs\":[]} ", true},
        {R"({"skipped":[{"name":1,"name":2}],"configs":[{"name":"a","env":{},"more":1,"more":2}]})", true},
        {R"([[["a",{}]]])", true},
        {"", false},
        {"\xEF\xBB\xBF{\"configs\":[]}", false},
        {"{\"configs\":[]} x", false},
        {"{\"configs\":[]}{}", false},
        {"{\"configs\":[],\"configs\":[]}", false},
        {"{}", false},
        {"{\"configs\":{}}", false},
        {"[]", false},
        {"[[],[]]", false},
        {R"({"configs":[{"env":{}}]})", false},
        {R"({"configs":[{"name":"a"}]})", false},
        {R"({"configs":[{"name":"a","name":"b","env":{}}]})", false},
        {R"({"configs":[{"name":"a","env":{},"env":{}}]})", false},
        {R"({"configs":[{"name":"a","env":{"N":1}}]})", false},
        {R"({"configs":[{"name":1,"env":{}}]})", false},
        {R"({"configs":[{"name":"a","env":[]}]})", false},
        {R"({"configs":[["a",{},1]]})", false},
        {R"({"configs":[["a"]]})", false},
        {R"({"configs":["a"]})", false},
        {"{\"configs\":[{\"name\":\"\xE9\",\"env\":{}}]}", false},
        {R"({"configs":[],"big":1e400})", false},
    };
    // The string reader and the file loader are checked on the same text, so the two cannot
    // disagree about a row.
    for (const auto& c : cases) {
        EXPECT_EQ(read_saved_configs(c.text).has_value(), c.readable) << c.text;
        ScratchDirectory dir;
        const auto loaded = load_configs(dir.write("configs.json", c.text));
        EXPECT_EQ(loaded.state, c.readable ? ConfigsFileState::readable : ConfigsFileState::unreadable) << c.text;
    }
    // A file that does not exist is reported as missing, which is a separate state from
    // unreadable.
    ScratchDirectory dir;
    EXPECT_EQ(load_configs(dir / "configs.json").state, ConfigsFileState::missing);
}

// What an unreadable configs.json holds cannot be known, so it is kept aside, never overwritten.
TEST(SavedConfigs, AnUnreadableFileSurvivesSaveAndDelete) {
    // Runs once for save and once for delete, since both go through the same read-before-write
    // path.
    for (const bool save : {true, false}) {
        ScratchDirectory dir;
        // The numeric env value makes this text unreadable, so nothing in it can be listed or
        // merged.
        const std::string old_text = R"({"configs":[{"name":"precious","env":{"KEY":1}}]})";
        const fs::path file = dir.write("configs.json", old_text);
        const auto status = save ? save_config(file, "new", {{"A", "1"}}) : delete_config(file, "precious");
        ASSERT_TRUE(status.ok()) << status.error();
        // The new list starts empty: after the save it holds only "new", and after the delete it
        // holds nothing.
        EXPECT_EQ(listed_names(file), save ? std::vector<std::string>{"new"} : std::vector<std::string>{});
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename();
            // The lock file may be left beside configs.json, so it is skipped along with the file
            // itself.
            if (name == "configs.json" || name == ".configs.json.lock") continue;
            EXPECT_THAT(name, StartsWith("configs.json.unreadable."));
            kept.push_back(read_bytes(entry.path()));
        }
        // Exactly one file is kept aside, and it holds the old bytes unchanged.
        EXPECT_EQ(kept, std::vector<std::string>{old_text});
    }
}

// A regular file named "blocker" sits where a directory is needed, so creating the parent
// directory must fail.
TEST(SavedConfigs, AFailedDirectoryCreationWritesNothing) {
    ScratchDirectory dir;
    dir.write("blocker", "");
    const auto status = save_config(dir / "blocker/configs.json", "a", {});
    ASSERT_FALSE(status.ok());
    // The error starts with the fixed directory-creation prefix and then gives the system's
    // reason.
    EXPECT_THAT(status.error(), StartsWith("创建目录: "));
    // The blocking file is left empty and in place, so a failed directory creation writes nothing
    // at all.
    EXPECT_EQ(read_bytes(dir / "blocker"), "");
}

// configs.json lives in .mirecastle-hub under USERPROFILE, or under HOME without it.
TEST(SavedConfigs, ThroughHubInvokeUnderTheUserProfile) {
    ScratchDirectory profile;
    const EnvMap env{{"USERPROFILE", profile.path().string()}};
    EXPECT_EQ(test_support::run_hub_invoke({"list_configs"}, env).output, "ok []\n");
    EXPECT_EQ(test_support::run_hub_invoke({"save_config", R"({"name":"n","env":{"B":"2","A":"1"}})"}, env).output,
              "ok null\n");
    EXPECT_EQ(test_support::run_hub_invoke({"list_configs"}, env).output,
              "ok [{\"name\":\"n\",\"env\":{\"A\":\"1\",\"B\":\"2\"}}]\n");
    EXPECT_TRUE(fs::exists(profile / ".mirecastle-hub/configs.json"));
    EXPECT_EQ(test_support::run_hub_invoke({"delete_config", R"({"name":"n"})"}, env).output, "ok null\n");
    EXPECT_EQ(test_support::run_hub_invoke({"list_configs"}, env).output, "ok []\n");

    ScratchDirectory home;
    // kUnset removes USERPROFILE from the child's environment, so HOME decides where the file
    // goes.
    const auto run = test_support::run_hub_invoke({"save_config", R"({"name":"h","env":{}})"},
                                                  {{"USERPROFILE", test_support::kUnset}, {"HOME", home.path().string()}});
    EXPECT_EQ(run.output, "ok null\n");
    EXPECT_TRUE(fs::exists(home / ".mirecastle-hub/configs.json"));
}

}  // namespace
}  // namespace hub
