// Child processes through Wine's real cmd: lines as typed, the environment, exit codes,
// both pipes. The POSIX counterpart: child_process_posix_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/child_process.hpp"
#include "test_support/child_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

using platform::ChildOptions;
using platform::ChildProcess;

using test_support::run_to_end;

TEST(WindowsProcesses, LinesWithQuotesAndBlanksRunAsTyped) {
    EXPECT_EQ(run_to_end(R"(echo "a b")").out, "\"a b\"\r\n");
    // A key and a value whose names hold blanks, as the catalogue's detection lines have.
    const std::string key = R"("HKCU\Software\Mirecastle Hub Test")";
    ASSERT_EQ(run_to_end("reg add " + key + R"( /v "Scancode Map" /d "x y" /f)").code, 0);
    const auto result = run_to_end("reg query " + key + R"( /v "Scancode Map")");
    run_to_end("reg delete " + key + " /f");
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_THAT(result.out, ::testing::HasSubstr("Scancode Map"));
    EXPECT_THAT(result.out, ::testing::HasSubstr("x y"));
}

TEST(WindowsProcesses, OverrideReplacesTheInheritedVariableWhateverItsCase) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"HUB_CASE_PROBE", L"inherited"));
    ChildOptions options;
    options.extra_environment = {{"hub_case_probe", "override"}, {"HUB_EMPTY_PROBE", ""}};
    const auto run = run_to_end("set hub_case_probe& set HUB_EMPTY_PROBE", options);
    ::SetEnvironmentVariableW(L"HUB_CASE_PROBE", nullptr);
    // One variable of that name, with the new value; an empty value is set, not dropped.
    EXPECT_EQ(run.out, "hub_case_probe=override\r\nHUB_EMPTY_PROBE=\r\n");
}

TEST(WindowsProcesses, ExitCodeIsReadAsASigned32BitValue) {
    const std::pair<const char*, std::int32_t> cases[] = {{"exit /b 0", 0}, {"exit /b 7", 7}, {"exit /b -2", -2}};
    for (const auto& [line, code] : cases) EXPECT_EQ(run_to_end(line).code, code) << line;
}

TEST(WindowsProcesses, MuchOutputOnBothPipesDoesNotStall) {
    // Each stream carries several times what its pipe holds.
    test_support::ScratchDirectory dir;
    const auto batch = dir.write("flood.cmd",
                                 "@echo off\r\n"
                                 "for /L %%i in (1,1,1500) do (\r\n"
                                 "  echo out %%i\r\n"
                                 "  echo err %%i 1>&2\r\n"
                                 ")\r\n");
    const auto run = run_to_end("\"" + batch.string() + "\"");
    EXPECT_EQ(run.code, 0);
    EXPECT_THAT(run.out, ::testing::StartsWith("out 1\r\nout 2\r\n"));
    EXPECT_THAT(run.out, ::testing::EndsWith("out 1500\r\n"));
    EXPECT_THAT(run.err, ::testing::EndsWith("err 1500 \r\n"));
}

TEST(WindowsProcesses, StartFailsOnAnEnvironmentNameHoldingEquals) {
    ChildOptions options;
    options.extra_environment = {{"A=B", "x"}};
    const auto started = ChildProcess::start("echo x", options);
    ASSERT_FALSE(started);
    EXPECT_THAT(started.error(), ::testing::EndsWith("(os error 87)"));
}

}  // namespace
}  // namespace hub
