// The big-stack thread and the random source, on every system.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>

#include "platform/random_bytes.hpp"
#include "platform/stack_thread.hpp"

namespace hub::platform {
namespace {

constexpr std::size_t kUsed = 12u * 1024 * 1024;  // more than any system's default thread stack

// Touches every page of a frame of kUsed bytes; gives a sum so the frame cannot be dropped.
[[gnu::noinline]] unsigned deep_frame() {
    volatile unsigned char frame[kUsed];
    for (std::size_t i = 0; i < kUsed; i += 4096) frame[i] = static_cast<unsigned char>(i >> 12);
    unsigned sum = 0;
    for (std::size_t i = 0; i < kUsed; i += 4096) sum += frame[i];
    return sum;
}

TEST(StackThread, BodyGetsTheStackAskedFor) {
    unsigned sum = 0;
    EXPECT_TRUE(run_on_thread_with_stack(16u * 1024 * 1024, [&] { sum = deep_frame(); }));
    EXPECT_NE(sum, 0u);
}

TEST(StackThread, AStackNoSystemCanGiveFailsWithoutRunningTheBody) {
    bool ran = false;
    EXPECT_FALSE(run_on_thread_with_stack(std::numeric_limits<std::size_t>::max() / 4, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(RandomBytes, FillsEveryByteAfresh) {
    std::array<unsigned char, 32> a{};
    std::array<unsigned char, 32> b{};
    ASSERT_TRUE(fill_random_bytes(a.data(), a.size()));
    ASSERT_TRUE(fill_random_bytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<unsigned char, 32>{}));
}

}  // namespace
}  // namespace hub::platform
