#pragma once
// Runs one function on a fresh thread with a stack of a chosen size and waits for it: the
// application context is built on such a thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/fatal.hpp"
#include "result/result.hpp"

namespace hub::shell {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Starts `body` on a thread with `stack_bytes` of stack and joins it. Fails, with the
// system's error, only when the thread cannot be started.
Status run_with_stack(std::size_t stack_bytes, std::function<void()> body);

// As above, handing back what `body` returns.
template <typename T>
Result<T> compute_with_stack(std::size_t stack_bytes, std::function<T()> body) {
    std::optional<T> value;
    auto started = run_with_stack(stack_bytes, [&] { value.emplace(body()); });
    if (!started) return started.failure();
    return std::move(*value);
}

// "8MiB", "512KiB", "100B": how the start failure names the stack size.
std::string describe_stack_size(std::size_t stack_bytes);

// What start-up does to build the application context: `build` runs on a thread of its own
// with kContextThreadStack of stack (or `stack_bytes`) and its result is handed back once
// it is done. A thread that cannot be started is fatal, with run_with_stack's message.
template <typename T>
T build_on_context_thread(std::function<T()> build, std::size_t stack_bytes = kContextThreadStack) {
    return expect(compute_with_stack<T>(stack_bytes, std::move(build)));
}

}  // namespace hub::shell
