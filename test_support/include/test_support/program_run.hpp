#pragma once
// Test helper: runs a program to its end and collects its standard output and exit code.

#include <map>
#include <string>
#include <vector>

namespace hub::test_support {

struct ProgramRun {
    std::string output;  // standard output; standard error goes to the test's own
    int exit_code = -1;  // -1 when the program did not exit normally
};

// Runs `argv` (argv[0] is the program path) with `env_overrides` laid over this process's
// environment; a value of "\x01unset" removes the variable.
ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env_overrides = {});

inline const char* const kUnset = "\x01unset";

}  // namespace hub::test_support
