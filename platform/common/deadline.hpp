#pragma once
// Waits that end at a point in time, for the system calls that take a timeout in
// milliseconds.

#include <chrono>
#include <optional>

namespace hub::platform {

// The milliseconds from now until `deadline`, rounded up (a wait that wakes just before the
// deadline would spin) and held between 0 and `longest`.
long long milliseconds_until(std::chrono::steady_clock::time_point deadline, long long longest);

// Whether there is a deadline and it has passed.
bool deadline_reached(const std::optional<std::chrono::steady_clock::time_point>& deadline);

}  // namespace hub::platform
