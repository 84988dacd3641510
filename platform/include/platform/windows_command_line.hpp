#pragma once
// How a child's command line is written for Windows, where a process receives one text.
// Pure text work, so it is built and tested on every system.

#include <string>
#include <string_view>

namespace hub::platform {

// The command line that runs `line` through the interpreter: "cmd" /s /c "<line>". With /s
// the interpreter drops the first and the last double quote and runs what lies between
// exactly as typed, quotes and backslashes included. The usual one-argument quoting (\")
// means nothing to the interpreter and would reach the command as written.
std::string interpreter_command_line(std::string_view line);

}  // namespace hub::platform
