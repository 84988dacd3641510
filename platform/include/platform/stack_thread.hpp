#pragma once
// A thread with a stack of a chosen size, for work that needs more than the system's default.

#include <cstddef>
#include <functional>
#include <system_error>

namespace hub::platform {

// Runs `body` on a new thread with `stack_bytes` of stack and waits until it returns. Fails
// with the system's code, and without running `body`, only when the thread cannot start.
std::error_code run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace hub::platform
