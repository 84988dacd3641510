/*
 * Pins which addresses is_openable_link accepts. Only lower-case http, https, mailto and tel pass,
 * with no leading space. After the prefix they need a word character, which may be Unicode or '_',
 * followed by at least one more character. A line feed inside an address is refused, but one after
 * "tel:12" is accepted while one after "tel:1" is not.
 */
#include <gtest/gtest.h>

#include "plugins/link_opener.hpp"

namespace {

TEST(LinkOpener, AcceptsOnlyWebMailAndTelephoneLinks) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com", true},
        {"http://a.b", true},
        {"mailto:someone@example.com", true},
        {"tel:12345", true},
        {"https://", false},
        {"https://x", false},        // a word character and at least one more
        {"https:///etc/passwd", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mirecastle://install?pkg=uv", false},
        {"ftp://example.com", false},
        {" https://example.com", false},
        {"HTTPS://example.com", false},
        {"https://例子.测试", true},         // word characters are Unicode
        {"https://_x", true},
        {"https://-x.com", false},
        {"https://a\nb", false},            // '.' does not match a line feed
        {"tel:1\n", false},
        {"tel:12\n", true},
    };
    // The address labels each failure, so a changed case is named in the report.
    for (const auto& [address, accepted] : cases) EXPECT_EQ(hub::shell::is_openable_link(address), accepted) << address;
}

}  // namespace
