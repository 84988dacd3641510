#pragma once
// Runs one command line through the system's command interpreter and captures its output.

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace hub {

// The child's whole standard output, decoded once as UTF-8 and returned exactly as written,
// or one error text: "spawn: {}", "无 stdout", "read: {}" or
// "read: stream did not contain valid UTF-8". Blocks the calling task's thread until
// standard output ends; standard error is drained alongside and discarded.
Result<std::string> run_capture(std::string_view command_line);

}  // namespace hub
