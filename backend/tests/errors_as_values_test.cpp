// Errors as values, on every system: a failure keeps the error behind it beside its text,
// HUB_TRY hands a failure on whole, and the platform's failures carry the system's code with
// the "<message> (os error N)" text that callers show.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "platform/file_store.hpp"
#include "result/result.hpp"
#include "support/scratch_directory.hpp"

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

// A result without its value.
template <typename T>
Status outcome_of(const Result<T>& result) {
    if (!result) return result.failure();
    return {};
}

// What callers decide by (a missing file counts as empty, a taken backup name is passed
// over) and what they show, from real files.
TEST(ErrorsAsValues, PlatformFailuresCarryTheSystemsCodeAndItsText) {
    test_support::ScratchDirectory dir;
    const auto existing = dir.write("settings.json", "{}");
    const struct {
        const char* what;
        Status outcome;
        std::errc expected;
    } cases[] = {
        {"read of a missing file", outcome_of(platform::read_whole_file(dir / "missing.json")),
         std::errc::no_such_file_or_directory},
        {"removal of a missing file", platform::remove_file(dir / "missing.json"), std::errc::no_such_file_or_directory},
        {"copy onto a taken name", platform::copy_to_new_file(existing, existing), std::errc::file_exists},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.outcome) << c.what;
        const std::error_code& code = c.outcome.error_code();
        EXPECT_EQ(code, c.expected) << c.what;
        EXPECT_EQ(c.outcome.error(), platform::describe_error(code)) << c.what;
        EXPECT_TRUE(c.outcome.error().ends_with(" (os error " + std::to_string(code.value()) + ")")) << c.what;
    }
}

}  // namespace
}  // namespace hub
