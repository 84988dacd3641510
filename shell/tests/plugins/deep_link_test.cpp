/*
 * Checks two ways of reading a deep link from launch arguments: launch_link, which takes the link
 * only when the program path is followed by exactly one argument, and later_launch_link_position,
 * which gives the index of the link in an argument list split at bars. In every accepted case, the
 * link is compared as the URL parser writes it, with the scheme in lower case and spaces
 * percent-encoded. A scheme is accepted only when it equals a configured one.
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
    // "mirecastle:" with nothing after it is still taken, while "mirecastlex" is refused, so the
    // whole scheme is compared rather than a prefix. Text that fails to parse, such as "[bad",
    // gives no link.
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
        // back() needs a non-empty list, and every case here holds at least the program path.
        EXPECT_EQ(hub::shell::launch_link(c.arguments, schemes), c.link) << c.arguments.back();
    }
}

}  // namespace

namespace {

TEST(DeepLink, FindsALaterLaunchsLinkByItsSchemeWhereverTheBarsPutIt) {
    const std::vector<std::string> schemes{"mirecastle"};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // as they arrive, split at every "|"
        std::optional<std::size_t> position;
    };
    // Positions index the arguments as given, so a bar in the directory or program path moves the
    // link right. When several arguments qualify, the last one wins. A link whose written form is
    // too long is skipped, so the 4096-byte link leaves position 1. The 1400 spaces become 4200
    // bytes of "%20", so that case fails only after parsing.
    const Case cases[] = {
        {"the usual launch", {"/bin/hub", "mirecastle://install?pkg=uv"}, 1},
        {"a bar in the working directory", {"b", "/bin/hub", "MIRECASTLE://install?pkg=uv"}, 2},
        {"a bar in the program path", {"/opt/a", "b/hub", "mirecastle://install?pkg=uv"}, 2},
        {"another argument first", {"/bin/hub", "--x", "mirecastle://install?pkg=uv"}, 2},
        {"the last of two links", {"/bin/hub", "mirecastle://install?pkg=a", "mirecastle://install?pkg=b"}, 2},
        {"a piece of the directory that looks like one, then the link", {"mirecastle:x", "/bin/hub", "mirecastle:y"}, 2},
        {"a link longer than any install link, after a short one",
         {"/bin/hub", "mirecastle://install?pkg=uv", "mirecastle://install?pkg=" + std::string(4096, 'x')}, 1},
        {"a link that grows too long as the parser writes it", {"/bin/hub", "mirecastle://install?pkg=" + std::string(1400, ' ') + "x"}, std::nullopt},
        {"no link", {"/bin/hub", "https://example.com/", "not a url"}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The case name labels each failure, because the "nothing" case has no argument that
        // back() could show.
        EXPECT_EQ(hub::shell::later_launch_link_position(c.arguments, schemes), c.position) << c.name;
    }
}

}  // namespace
