// The URL module's own interface, beyond what the Web Platform Tests corpus checks.
#include <gtest/gtest.h>

#include "url/url.hpp"

namespace hub {
namespace {

TEST(Url, InstallLinkReadsSchemeHostAndQuery) {
    // The scheme comes back lower-cased, and the query comes back without its '?'.
    const auto link = url::parse("MIRECASTLE://install?pkg=claude-code");
    ASSERT_TRUE(link) << link.error();
    EXPECT_EQ(link->scheme, "mirecastle");
    EXPECT_EQ(link->hostname(), "install");
    EXPECT_EQ(link->query, "pkg=claude-code");
    EXPECT_EQ(link->href(), "mirecastle://install?pkg=claude-code");
}

TEST(Url, HrefCanLeaveOutTheFragment) {
    const auto u = url::parse("https://example.com/a?b#c");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->href(), "https://example.com/a?b#c");
    // href(true) drops the fragment together with its '#'.
    EXPECT_EQ(u->href(true), "https://example.com/a?b");
}

TEST(Url, ResolvesAgainstABaseRecord) {
    const auto base = url::parse("http://h:8080/a/b/c?q");
    ASSERT_TRUE(base);
    // The last segment c is replaced and .. removes b, giving /a/d. Host and port come from the
    // base; query and fragment come from the input.
    const auto joined = url::parse("../d?x#y", &*base);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->href(), "http://h:8080/a/d?x#y");
}

TEST(Url, BrokenUtf8InTheInputReadsAsReplacementCharacters) {
    // The invalid byte 0xFF becomes U+FFFD, whose UTF-8 bytes EF BF BD are then percent-encoded.
    const auto u = url::parse("http://h/a\xFF" "b");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->pathname(), "/a%EF%BF%BDb");
    // A sequence that breaks off is one replacement character, as the Encoding Standard says.
    const auto cut = url::parse("http://h/a\xE4\xB8" "b");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pathname(), "/a%EF%BF%BDb");
}

TEST(Url, FailuresSayWhatIsWrong) {
    const struct {
        const char* input;
        const char* reason;
    } cases[] = {
        {"", "relative URL without a base"},
        {"example.com/v1/messages", "relative URL without a base"},
        {"http://[::1/", "IPv6"},
        {"http://1.2.3.256/", "IPv4"},
        {"http://h:99999/", "port"},
        {"http://a b/", "domain"},
    };
    for (const auto& c : cases) {
        const auto u = url::parse(c.input);
        ASSERT_FALSE(u) << c.input << " parsed as " << u->href();
        // Each error text only has to contain the word for what failed, so the test does not
        // depend on the rest of the wording.
        EXPECT_NE(u.error().find(c.reason), std::string::npos) << c.input << ": " << u.error();
    }
}

TEST(Url, PercentDecodeLeavesBrokenEscapesAlone) {
    // An escape is decoded only when two hex digits follow the '%', in either case. "%zz", the cut
    // "%4" and a trailing '%' stay as they are.
    EXPECT_EQ(url::percent_decode("%41%zz%4"), "A%zz%4");
    EXPECT_EQ(url::percent_decode("%E4%b8%ad%"), "\xE4\xB8\xAD%");
}

}  // namespace
}  // namespace hub
