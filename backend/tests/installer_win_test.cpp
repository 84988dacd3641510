// The installer through Wine's real cmd, with a stand-in PowerShell first on PATH. The POSIX
// counterpart: installer_posix_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/install/command_runner.hpp"
#include "engine/install/installer.hpp"
#include "engine/install/progress_line.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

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
