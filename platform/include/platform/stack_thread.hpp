#pragma once
// A thread with a stack of a chosen size, for work that needs more than the system's default.

#include <cstddef>
#include <functional>

#include "platform/os_error.hpp"

namespace hub::platform {

// Runs `body` on a new thread with `stack_bytes` of stack and waits until it returns. Fails
// with the system's error, and without running `body`, only when the thread cannot start.
Status run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace hub::platform
