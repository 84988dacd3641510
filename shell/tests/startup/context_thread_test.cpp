// The application context is built on a thread of its own with an 8 MiB stack.

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "startup/context_thread.hpp"

namespace {

using namespace hub::shell;

TEST(StackThread, RunsTheBodyOnAThreadWithAnEightMiBStack) {
    auto stack = compute_with_stack<std::size_t>(kContextThreadStack, [] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        std::size_t size = 0;
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
        // A recursion-heavy body would need this much; touch it to prove it is there.
        volatile char deep[6 * 1024 * 1024];
        deep[0] = 1;
        deep[sizeof deep - 1] = 1;
        return size;
    });
    ASSERT_TRUE(stack.ok());
    EXPECT_EQ(*stack, 8u * 1024 * 1024);
}

TEST(StackThread, ReportsAThreadThatCannotStart) {
    const std::size_t absurd = std::size_t(1) << 60;
    auto status = run_with_stack(absurd, [] { ADD_FAILURE() << "the body ran"; });
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().rfind("unable to create thread with " + describe_stack_size(absurd) + " stack: ", 0), 0u)
        << status.error();
    EXPECT_EQ(describe_stack_size(kContextThreadStack), "8MiB");
}

}  // namespace
