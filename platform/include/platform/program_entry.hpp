#pragma once
// What a program's entry needs from the system before it does anything else.

#include <string>
#include <vector>

namespace hub::platform {

// The program's arguments as UTF-8 texts, program path first. On Windows they are read from
// the wide command line, so no text passes through the ANSI code page; elsewhere they are
// `argv` as it is.
std::vector<std::string> program_arguments(int argc, char** argv);

// Standard output and standard error carry bytes exactly as written: no line-end
// translation (Windows text mode would turn every "\n" into "\r\n").
void use_binary_standard_streams();

}  // namespace hub::platform
