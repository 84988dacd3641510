/*
 * Copies each argument as given; the standard streams need no switch to binary mode here.
 */
#include "platform/program_entry.hpp"

namespace hub::platform {

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

void use_binary_standard_streams() {}

}  // namespace hub::platform
