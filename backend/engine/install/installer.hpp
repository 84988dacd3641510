#pragma once
// Runs a tool's setup script and turns every line it writes into a progress line.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/env_map.hpp"
#include "engine/install/progress_line.hpp"
#include "result/result.hpp"

namespace hub {

// Looks `id` up, sends the step line, runs the tool's setup script under PowerShell with
// `env` over the application's environment, sends each output line and finally the exit
// line, and gives back the exit code. Every line has been sent when this returns. Fails
// with "工具不存在: <id>", "该工具无安装脚本", "spawn 失败: …", "无 stdout" or "wait 失败: …".
Result<std::int32_t> install_tool(std::string_view id, const EnvMap& env,
                                  const ProgressSink& emit);

// The part after the step line: runs `command_line` with standard input from the null
// device, sends standard-output lines with their class and standard-error lines as "err",
// each stream in its order and both as they arrive, then the exit line.
Result<std::int32_t> run_with_progress(std::string_view command_line,
                                       const EnvMap& env,
                                       const ProgressSink& emit);

// The line that runs a setup script under PowerShell, the script's path quoted.
std::string setup_command_line(std::string_view script_path);

// <resources directory>/<install_script>, e.g. ".../resources/uv/setup-uv.ps1".
std::string setup_script_path(std::string_view install_script);

}  // namespace hub
