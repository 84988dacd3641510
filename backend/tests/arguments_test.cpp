/*
 * Checks the payload readers used by commands. read_u32, read_string, read_env_map and
 * read_optional_env_map each accept only a value of exactly the expected JSON type and range.
 * Every refusal names the key, the command and the reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/arguments.hpp"

namespace hub {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Every call is named write_config, so refusal texts can be checked for that name. The responder's
// sink throws its answers away.
CommandCall make_call(const char* payload_json) {
    return CommandCall{"write_config", json::Json::parse(payload_json), Responder([](Answer) {}), nullptr};
}

// One read_u32 payload: whether it is accepted and, if so, the value it must give.
struct U32Case {
    const char* payload;
    bool accepted;
    std::uint32_t value;
};

TEST(Arguments, UnsignedThirtyTwoBitIntegers) {
    // 4294967295 is the largest accepted value and 4294967296 is one past it. 5.0 and 1e1 are
    // refused even though they are whole numbers. Strings, null, booleans, arrays and a missing
    // key are refused too.
    const U32Case cases[] = {
        {R"({"keepRecent":0})", true, 0},
        {R"({"keepRecent":5})", true, 5},
        {R"({"keepRecent":4294967295})", true, 4294967295u},
        {R"({"keepRecent":-1})", false, 0},
        {R"({"keepRecent":5.0})", false, 0},
        {R"({"keepRecent":1e1})", false, 0},
        {R"({"keepRecent":4294967296})", false, 0},
        {R"({"keepRecent":"5"})", false, 0},
        {R"({"keepRecent":null})", false, 0},
        {R"({"keepRecent":true})", false, 0},
        {R"({"keepRecent":[5]})", false, 0},
        {R"({})", false, 0},
    };
    for (const auto& c : cases) {
        auto call = make_call(c.payload);
        const auto result = read_u32(call, "keepRecent");
        // ASSERT ends the case before a refused result would be dereferenced.
        ASSERT_EQ(result.ok(), c.accepted) << c.payload;
        if (c.accepted) {
            EXPECT_EQ(*result, c.value) << c.payload;
        } else {
            EXPECT_THAT(result.error(), AllOf(HasSubstr("`keepRecent`"), HasSubstr("`write_config`"))) << c.payload;
        }
    }
}

TEST(Arguments, RefusalsExplainWhy) {
    auto call = make_call(R"({"keepRecent":5.0,"target":42,"env":{"A":1}})");
    EXPECT_THAT(read_u32(call, "keepRecent").error(), HasSubstr("expected an unsigned 32-bit integer"));
    EXPECT_THAT(read_u32(call, "keepRecent").error(), HasSubstr("floating point"));
    EXPECT_THAT(read_string(call, "target").error(), HasSubstr("integer `42`, expected a string"));
    EXPECT_THAT(read_env_map(call, "env").error(), HasSubstr("for `A`, expected a string"));
    EXPECT_THAT(read_string(call, "missing").error(), HasSubstr("the key is missing"));
}

TEST(Arguments, StringsAreNeverConverted) {
    // Lookup is case-sensitive, so "Tool" does not match "tool".
    for (const char* payload : {R"({"tool":42})", R"({"tool":null})", R"({"tool":false})", R"({"tool":["a"]})",
                                R"({"tool":{}})", R"({"Tool":"pi"})"}) {
        EXPECT_FALSE(read_string(make_call(payload), "tool").ok()) << payload;
    }
    // An empty string is a string and is accepted, and other members do not matter.
    EXPECT_EQ(*read_string(make_call(R"({"tool":"","x":1})"), "tool"), "");
}

TEST(Arguments, EnvMaps) {
    // An empty value string is kept as an entry.
    EXPECT_EQ(*read_env_map(make_call(R"({"env":{"A":"1","B":""}})"), "env"), (EnvMap{{"A", "1"}, {"B", ""}}));
    EXPECT_FALSE(read_env_map(make_call(R"({"env":null})"), "env").ok());
    EXPECT_FALSE(read_env_map(make_call(R"({})"), "env").ok());
    EXPECT_FALSE(read_env_map(make_call(R"({"env":["A"]})"), "env").ok());
    EXPECT_FALSE(read_env_map(make_call(R"({"env":{"A":null}})"), "env").ok());

    // The optional form treats a missing or null member as an empty map, but a present member of
    // the wrong type is still refused.
    EXPECT_EQ(*read_optional_env_map(make_call(R"({})"), "env"), EnvMap{});
    EXPECT_EQ(*read_optional_env_map(make_call(R"({"env":null})"), "env"), EnvMap{});
    EXPECT_FALSE(read_optional_env_map(make_call(R"({"env":{"A":5}})"), "env").ok());
    EXPECT_FALSE(read_optional_env_map(make_call(R"({"env":"A=1"})"), "env").ok());
}

TEST(Arguments, RawBytesAndNonObjectPayloads) {
    // A raw-byte payload has no JSON members, so every key read from it is refused with "raw
    // bytes" in the text.
    CommandCall raw{"read_guide", RawBytes{{'{', '}'}}, Responder([](Answer) {}), nullptr};
    EXPECT_THAT(read_string(raw, "tool").error(), AllOf(HasSubstr("`tool`"), HasSubstr("raw bytes")));
    // A JSON payload that is not an object reports its key as missing. The optional reader accepts
    // such a payload as having no env.
    EXPECT_THAT(read_string(make_call(R"(["pi"])"), "tool").error(), HasSubstr("missing"));
    EXPECT_TRUE(read_optional_env_map(make_call(R"([1,2])"), "env").ok()) << "an array has no members";
}

}  // namespace
}  // namespace hub
