#pragma once
// Broken expectations end the process at once: a report on standard error, then the
// system's fail-fast end. Nothing is unwound and no exit handler runs.

#include <source_location>
#include <string_view>
#include <utility>

#include "result/result.hpp"

namespace hub::shell {

// Shows a fatal message to the user before the report, where the program has a way to
// (a window host without a console). Called at most once; it must not call fatal.
using FatalNotice = void (*)(std::string_view message);
void set_fatal_notice(FatalNotice show);

[[noreturn]] void fatal(std::string_view message, std::source_location where = std::source_location::current());

// The value of a result that cannot fail unless something is badly wrong.
template <typename T>
T expect(Result<T> result, std::source_location where = std::source_location::current()) {
    if (!result) fatal(result.error(), where);
    return std::move(result).value();
}

inline void expect(const Status& status, std::source_location where = std::source_location::current()) {
    if (!status) fatal(status.error(), where);
}

}  // namespace hub::shell
