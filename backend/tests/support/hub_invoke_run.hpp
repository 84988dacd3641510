#pragma once
// Test helper: hub-invoke run as a program, to its end.

#include <map>
#include <string>
#include <vector>

#include "test_support/program_run.hpp"

namespace hub::test_support {

// hub-invoke with the given arguments.
ProgramRun run_hub_invoke(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env_overrides = {});

}  // namespace hub::test_support
