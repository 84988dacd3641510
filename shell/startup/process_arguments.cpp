/*
 * Holds the arguments in a function-local static that is built on first use; recording replaces
 * them wholesale, and reading returns a reference to them.
 */
#include "startup/process_arguments.hpp"

namespace hub::shell {

namespace {
std::vector<std::string>& stored() {
    static std::vector<std::string> arguments;
    return arguments;
}
}  // namespace

void record_process_arguments(std::vector<std::string> arguments) { stored() = std::move(arguments); }

const std::vector<std::string>& process_arguments() { return stored(); }

}  // namespace hub::shell
