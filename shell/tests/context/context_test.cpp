/*
 * Checks that fatal reports its message and location and aborts, which versions parse_semver
 * accepts, and the rules the built application context keeps for its identifier, deep-link
 * schemes, icon and file table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "context/app_context.hpp"
#include "context/semver.hpp"

namespace hub::shell {
const UiFileTable& fixture_ui_files();
}

namespace {

using namespace hub::shell;

// A line number, in the regular expressions gtest has on each system.
#if GTEST_USES_POSIX_RE
constexpr char kLineNumber[] = "[0-9]+";
#else
// Without POSIX regular expressions, gtest uses its own simple syntax, where \d stands for a
// digit.
constexpr char kLineNumber[] = "\\d+";
#endif

TEST(Fatal, ReportsMessageAndLocationThenAborts) {
    EXPECT_DEATH(fatal("the context is broken"),
                 std::string("fatal error: the context is broken\n  at .*context_test\\.cpp:") + kLineNumber);
}

TEST(SemVer, ParsesVersions) {
    auto v = parse_semver("0.1.19");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v, (SemVer{0, 1, 19, "", ""}));
    auto full = parse_semver("1.2.3-rc.1+build.5");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(*full, (SemVer{1, 2, 3, "rc.1", "build.5"}));
    // Rejected: empty text, too few or too many parts, a leading zero, a letter, an empty
    // pre-release or build part, an empty middle part and a v prefix.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1..3", "v1.2.3"}) {
        EXPECT_FALSE(parse_semver(bad).ok()) << bad;
    }
}

TEST(AppContext, IdentifierIconAndFilesKeepTheirRules) {
    const AppContext context = build_app_context(fixture_ui_files());
    // Every per-user name derives from the identifier: reverse-domain, three lower-case labels.
    const std::string& id = context.config.identifier;
    EXPECT_EQ(id.size(), 18u) << id;
    EXPECT_EQ(std::count(id.begin(), id.end(), '.'), 2) << id;
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return c == '.' || (c >= 'a' && c <= 'z'); })) << id;
    EXPECT_EQ(context.config.deep_link_schemes, std::vector<std::string>{"mirecastle"});
    // 32 by 32 pixels at four bytes each makes 4096 bytes.
    ASSERT_EQ(context.default_window_icon.rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(context.default_window_icon.rgba[3], 0) << "the corner, beside the castle, is transparent";
    // Byte (16 * 32 + 16) * 4 + 3 = 2115 is the alpha of the pixel at row 16, column 16.
    EXPECT_EQ(context.default_window_icon.rgba[(16 * 32 + 16) * 4 + 3], 255) << "the middle tower is opaque";
    EXPECT_EQ(context.ui_files, &fixture_ui_files()) << "the file table is kept as handed in";
}

}  // namespace
