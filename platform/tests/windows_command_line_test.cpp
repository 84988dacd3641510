// The command line Windows' interpreter is started with: a pure rule, checked on every system.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/windows_command_line.hpp"

namespace hub::platform {
namespace {

// The interpreter gets every line verbatim between the quotes that /s strips.
TEST(WindowsCommandLine, HandsTheInterpreterTheLineAsTyped) {
    const std::pair<std::string, std::string> cases[] = {
        {"claude --version", R"("cmd" /s /c "claude --version")"},
        {R"(reg query "HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layout" /v "Scancode Map")",
         R"("cmd" /s /c "reg query "HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layout" /v "Scancode Map"")"},
        {R"("C:\Program Files\x\setup.ps1")", R"("cmd" /s /c ""C:\Program Files\x\setup.ps1"")"},
        {R"(echo a\ & ver | find "x")", R"("cmd" /s /c "echo a\ & ver | find "x"")"},
        {"", R"("cmd" /s /c "")"},
    };
    for (const auto& [line, written] : cases) EXPECT_EQ(interpreter_command_line(line), written) << line;
}

}  // namespace
}  // namespace hub::platform
