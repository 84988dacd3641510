/*
 * Keeps the optional user notice and writes the fatal report before the fail-fast end.
 */
#include "base/fatal.hpp"

#include <cstdio>
#include <string>

#include "platform/fail_fast.hpp"

namespace hub::shell {

namespace {

FatalNotice notice = nullptr;

}  // namespace

void set_fatal_notice(FatalNotice show) { notice = show; }

void fatal(std::string_view message, std::source_location where) {
    // Clearing the notice before calling it means a fatal raised from inside the notice skips the
    // notice and goes straight to the report.
    if (FatalNotice show = std::exchange(notice, nullptr)) show(message);
    const std::string report = "mirecastle-hub: fatal error: " + std::string(message) + "\n  at " +
                               where.file_name() + ":" + std::to_string(where.line()) + " (" +
                               where.function_name() + ")\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    // Flushed here because fail_fast runs no exit handlers that would flush it.
    std::fflush(stderr);
    platform::fail_fast();
}

}  // namespace hub::shell
