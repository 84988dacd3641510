/*
 * Keeps a copy of the launch's argv in a function-local static, built on first use, for later
 * readers.
 */
#include "lib/process_arguments.hpp"

namespace hub::shell {

namespace {
std::vector<std::string>& stored() {
    static std::vector<std::string> arguments;
    return arguments;
}
}  // namespace

// Copies argv[0] through argv[argc - 1] and replaces anything recorded before.
void record_process_arguments(int argc, char** argv) { stored().assign(argv, argv + argc); }

const std::vector<std::string>& process_arguments() { return stored(); }

}  // namespace hub::shell
