#pragma once
// Runs one command line through the system's command interpreter and captures its output.

#include <chrono>
#include <string>
#include <string_view>

#include "result/result.hpp"

namespace hub {

// Long enough for any real `--version`, even a cold start of a slow tool; short enough that
// a detection command that never ends does not keep the interface waiting for good.
inline constexpr std::chrono::seconds kCaptureTimeLimit{120};

// The child's whole standard output, decoded once as UTF-8 and returned exactly as written,
// or one error text: "spawn: {}", "无 stdout", "read: {}",
// "read: stream did not contain valid UTF-8" or, when standard output has not ended within
// kCaptureTimeLimit, "read: timed out after 120 s". Blocks the calling task's thread until
// standard output ends; standard error is drained alongside and discarded. The child
// inherits this process's environment, working directory and standard input, and is never
// ended by the runner.
Result<std::string> run_capture(std::string_view command_line);

// The same with another time limit.
Result<std::string> run_capture_within(std::string_view command_line, std::chrono::seconds limit);

}  // namespace hub
