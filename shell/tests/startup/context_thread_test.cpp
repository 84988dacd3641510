// Start-up builds the application context on a thread of its own with 8 MiB of stack and goes
// on with what it built; a thread that cannot be started ends the process with its message.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "startup/context_thread.hpp"

namespace {

using namespace hub::shell;

// More than a Windows thread gets by default (1 MiB, the program's main thread too); Linux
// gives 8 MiB by default, so there this shows only that the room is there.
constexpr std::size_t kUsed = 7u * 1024 * 1024;

// Uses kUsed bytes of stack in one frame, each page from the top down as a deep build
// would; gives the number of pages it wrote and read back.
[[gnu::noinline]] std::size_t use_deep_stack() {
    volatile unsigned char frame[kUsed];
    for (std::size_t top = kUsed; top > 0; top -= 4096) frame[top - 1] = 1;
    std::size_t pages = 0;
    for (std::size_t top = kUsed; top > 0; top -= 4096) pages += frame[top - 1];
    return pages;
}

TEST(ContextThread, BuildsOnAThreadOfItsOwnWithEightMiBAndHandsTheResultBack) {
    const auto caller = std::this_thread::get_id();
    std::thread::id builder;
    const auto built = build_on_context_thread<std::vector<std::string>>([&] {
        builder = std::this_thread::get_id();
        return std::vector<std::string>{"main", std::to_string(use_deep_stack())};
    });
    EXPECT_NE(builder, caller);
    EXPECT_NE(builder, std::thread::id());
    EXPECT_EQ(built, (std::vector<std::string>{"main", std::to_string(kUsed / 4096)}));
}

TEST(ContextThreadDeathTest, AThreadThatCannotStartIsFatalWithTheSystemsError) {
    const std::size_t no_system_gives = std::size_t(1) << 60;
    EXPECT_DEATH(build_on_context_thread<int>([] { return 0; }, no_system_gives),
                 "fatal error: unable to create thread with 1099511627776MiB stack: .+ \\(os error ");
}

}  // namespace
