/*
 * Writes one fatal report to stderr, then aborts, for example "mirecastle-hub: fatal error:
 * <message>" followed by a line "at file:line (function)".
 */
#include "lib/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hub::shell {

void fatal(std::string_view message, std::source_location where) {
    const std::string report = "mirecastle-hub: fatal error: " + std::string(message) + "\n  at " +
                               where.file_name() + ":" + std::to_string(where.line()) + " (" +
                               where.function_name() + ")\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace hub::shell
