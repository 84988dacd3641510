// Child processes through Wine's real cmd: lines as typed, the environment, exit codes,
// both pipes, and the installer with a stand-in PowerShell first on PATH.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/install/command_runner.hpp"
#include "engine/install/installer.hpp"
#include "engine/install/progress_line.hpp"
#include "platform/child_process.hpp"
#include "support/child_run.hpp"
#include "support/scratch_directory.hpp"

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
    const auto result = run_capture("reg query " + key + R"( /v "Scancode Map")");
    run_to_end("reg delete " + key + " /f");
    ASSERT_TRUE(result) << result.error();
    EXPECT_THAT(*result, ::testing::HasSubstr("Scancode Map"));
    EXPECT_THAT(*result, ::testing::HasSubstr("x y"));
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

// The stand-in reports the arguments it got: the script path arrives as one, blanks and all.
TEST(WindowsInstaller, RunsTheScriptThroughPowerShellFoundOnPath) {
    test_support::ScratchDirectory dir;
    dir.write("bin/powershell.cmd",
              "@echo off\r\n"
              "echo [*] %1 %2 %3 %4\r\n"
              "echo [OK] %~5\r\n"
              "set /p input=\r\n"
              "echo input=[%input%] 1>&2\r\n"
              "exit /b 3\r\n");
    const std::string script = (dir.path() / "tools dir" / "setup-x.ps1").string();
    const char* path = std::getenv("PATH");
    const std::map<std::string, std::string> env{{"PATH", (dir.path() / "bin").string() + ";" + (path ? path : "")}};
    std::vector<std::string> lines;
    const auto code = run_with_progress(setup_command_line(script), env,
                                        [&](const ProgressLine& l) { lines.push_back(progress_line_json(l)); });
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 3);
    const std::vector<std::string> expected{
        progress_line_json({ProgressLevel::step, "[*] -NoProfile -ExecutionPolicy Bypass -File"}),
        progress_line_json({ProgressLevel::ok, "[OK] " + script}),
        // Standard input is the null device: nothing to read.
        progress_line_json({ProgressLevel::err, "input=[] "}),  // cmd keeps the blank before 1>&2
        progress_line_json({ProgressLevel::err, "exit code: 3"}),
    };
    EXPECT_EQ(lines, expected);

    // install_tool itself: the step line, then the stand-in run on the tool's own script.
    lines.clear();
    const std::string uv_script = std::string(HUB_RESOURCES_DIR) + "/uv/setup-uv.ps1";
    const auto uv = install_tool("uv", env, [&](const ProgressLine& l) { lines.push_back(progress_line_json(l)); });
    ASSERT_TRUE(uv) << uv.error();
    EXPECT_EQ(*uv, 3);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], progress_line_json({ProgressLevel::step, "运行 " + uv_script}));
    EXPECT_EQ(lines[2], progress_line_json({ProgressLevel::ok, "[OK] " + uv_script}));
}

}  // namespace
}  // namespace hub
