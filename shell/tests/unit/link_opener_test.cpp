/*
 * Checks is_openable_link over a table. Web, mail and telephone addresses are accepted only in
 * lower case, with no leading space and with something after the prefix. Other schemes and
 * malformed addresses are refused.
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
    };
    // Each address is printed with its failure.
    for (const auto& [address, accepted] : cases) EXPECT_EQ(hub::shell::is_openable_link(address), accepted) << address;
}

}  // namespace
