#pragma once
// How a child's command line is written for Windows, where a process receives one text and
// the C runtime's argument splitter takes it apart again. Pure text work, so it is built
// and tested on every system.

#include <string>
#include <string_view>

namespace hub::platform {

// One argument written so that the C runtime's splitter gives it back unchanged: wrapped in
// double quotes when empty or holding a blank or a tab; an inner double quote gets a
// backslash, backslashes right before a double quote (or before the closing quote) are
// doubled; everything else is copied as it is.
std::string quote_windows_argument(std::string_view argument);

// The command line that runs `line` through the interpreter: "cmd" /c <line as one argument>.
std::string interpreter_command_line(std::string_view line);

}  // namespace hub::platform
