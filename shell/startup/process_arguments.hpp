#pragma once
// The launch's command-line arguments, recorded by the process entry.

#include <string>
#include <vector>

namespace hub::shell {

// The launch's arguments as UTF-8 texts, program path first.
void record_process_arguments(std::vector<std::string> arguments);
// Program path first.
const std::vector<std::string>& process_arguments();

}  // namespace hub::shell
