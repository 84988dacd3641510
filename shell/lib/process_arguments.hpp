#pragma once
// The launch's command-line arguments, recorded by the process entry.

#include <string>
#include <vector>

namespace hub::shell {

void record_process_arguments(int argc, char** argv);
// Program path first.
const std::vector<std::string>& process_arguments();

}  // namespace hub::shell
