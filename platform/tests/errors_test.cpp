// The platform's failures, on every system: they carry the system's code with the
// "<message> (os error N)" text that callers show.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "platform/file_store.hpp"
#include "platform/os_error.hpp"
#include "result/result.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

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
