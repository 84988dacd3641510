// How often a page may lose its process and be loaded again.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/restart_limit.hpp"

namespace {

using hub::shell::RestartLimit;
using namespace std::chrono_literals;

TEST(RestartLimit, TheThirdLossWithinAMinuteIsOneTooMany) {
    struct Loss {
        std::chrono::milliseconds at;
        bool may_restart;
    };
    const struct {
        const char* what;
        std::vector<Loss> losses;
    } cases[] = {
        {"three at once", {{0ms, true}, {0ms, true}, {0ms, false}}},
        {"three within the minute", {{0ms, true}, {30s, true}, {59'999ms, false}}},
        {"the first a minute before the third", {{0ms, true}, {30s, true}, {60s, true}}},
        {"one every 31 s, for ever", {{0s, true}, {31s, true}, {62s, true}, {93s, true}, {124s, true}}},
        {"two old, then two new", {{0s, true}, {1s, true}, {100s, true}, {101s, true}, {102s, false}}},
    };
    for (const auto& c : cases) {
        RestartLimit limit;
        const auto start = RestartLimit::Clock::time_point() + 1h;
        for (const auto& loss : c.losses) {
            EXPECT_EQ(limit.may_restart(start + loss.at), loss.may_restart) << c.what << ", at " << loss.at.count() << " ms";
        }
    }
}

}  // namespace
