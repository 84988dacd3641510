/*
 * Checks that launch_link takes a configured-scheme link only as the single argument after the
 * program path. It compares the link as the URL parser writes it, so "MIRECASTLE" comes back in
 * lower case and a space as "%20". Extra arguments, other schemes, a longer scheme and unparsable
 * text give no link.
 */
#include <gtest/gtest.h>

#include "plugins/deep_link.hpp"

namespace {

TEST(DeepLink, TakesOneLinkOfAConfiguredSchemeAsTheParserWritesIt) {
    const std::vector<std::string> schemes{"mirecastle"};
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> link;
    };
    // Each case pairs a full argument list with the expected link, or nullopt where none is taken.
    const Case cases[] = {
        {{"/bin/hub", "mirecastle://install?pkg=uv"}, "mirecastle://install?pkg=uv"},
        {{"/bin/hub", "MIRECASTLE://install?pkg=uv"}, "mirecastle://install?pkg=uv"},  // the scheme in lower case
        {{"/bin/hub", "mirecastle://install?pkg=a b"}, "mirecastle://install?pkg=a%20b"},
        {{"/bin/hub", "mirecastle:"}, "mirecastle:"},
        {{"/bin/hub"}, std::nullopt},
        {{"/bin/hub", "--x", "mirecastle://install?pkg=uv"}, std::nullopt},  // only a lone argument
        {{"/bin/hub", "mirecastle://install?pkg=uv", "more"}, std::nullopt},
        {{"/bin/hub", "https://example.com/"}, std::nullopt},
        {{"/bin/hub", "mirecastlex://install"}, std::nullopt},
        {{"/bin/hub", "not a url"}, std::nullopt},
        {{"/bin/hub", "mirecastle://[bad"}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The last argument labels failures, and every list here has one.
        EXPECT_EQ(hub::shell::launch_link(c.arguments, schemes), c.link) << c.arguments.back();
    }
}

}  // namespace
