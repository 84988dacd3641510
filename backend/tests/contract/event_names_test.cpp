// Which texts are event names: Unicode letters and digits, and `-`, `/`, `:`, `_`.
#include <gtest/gtest.h>

#include "contract/event_names.hpp"

namespace {

TEST(EventNames, FollowTheCharacterRule) {
    for (const char* good : {"install-progress:claude-code", "deep-link://new-url", "a_b", "事件1", "x"}) {
        EXPECT_TRUE(hub::is_valid_event_name(good)) << good;
    }
    for (const char* bad : {"", "a b", "a.b", "a!", "a\n", "\xff", "a\"b"}) {
        EXPECT_FALSE(hub::is_valid_event_name(bad)) << bad;
    }
}

}  // namespace
