// Errors as values: a failure keeps the error behind it beside its text, and HUB_TRY hands a
// failure on whole.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "result/result.hpp"

namespace hub {
namespace {

// Counts how often it gets past HUB_TRY.
Result<std::string> after(const Status& first, int& passed) {
    HUB_TRY(first);
    ++passed;
    return std::string("done");
}

TEST(ErrorsAsValues, HubTryHandsAFailureOnWholeAndGoesOnAfterASuccess) {
    int passed = 0;
    const auto done = after(Status{}, passed);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, "done");
    EXPECT_EQ(passed, 1);

    const Failure gone{"read: gone", std::make_error_code(std::errc::no_such_file_or_directory)};
    const auto failed = after(gone, passed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "read: gone");
    EXPECT_EQ(failed.error_code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(fail("text alone").code);
}

}  // namespace
}  // namespace hub
