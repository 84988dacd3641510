// The URL-scheme registration under Wine: the registry values, read back by a second process.
// The POSIX counterpart: url_scheme_registration_posix_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/child_run.hpp"
#include "test_support/program_run.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::run_to_end;

std::string native(const char* path) {
    const auto text = fs::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

TEST(WindowsUrlScheme, TheFourValuesAreReadBackByASecondProcess) {
    const std::string probe = native(HUB_URL_SCHEME_PROBE);
    // The probe prints the error code in text mode: "0" and a CRLF.
    ASSERT_EQ(run_program({probe, "register"}).output, "0\r\n");
    const auto query = run_to_end(R"(reg query "HKCU\Software\Classes\mirecastle" /s)");
    run_to_end(R"(reg delete "HKCU\Software\Classes\mirecastle" /f)");
    ASSERT_EQ(query.code, 0) << query.err;
    using ::testing::HasSubstr;
    EXPECT_THAT(query.out, HasSubstr("(Default)    REG_SZ    URL:com.example.probe protocol\r\n"));
    EXPECT_THAT(query.out, HasSubstr("URL Protocol    REG_SZ    \r\n"));
    EXPECT_THAT(query.out, HasSubstr("\\DefaultIcon\r\n    (Default)    REG_SZ    " + probe + ",0\r\n"));
    EXPECT_THAT(query.out, HasSubstr("\\shell\\open\\command\r\n    (Default)    REG_SZ    \"" + probe + "\" \"%1\"\r\n"));
}

}  // namespace
}  // namespace hub
