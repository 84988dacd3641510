/*
 * Runs a function on a thread with a chosen stack, and turns a thread that cannot start into a
 * failure that names the stack size.
 */
#include "startup/context_thread.hpp"

#include "platform/stack_thread.hpp"

namespace hub::shell {

// Uses the largest unit that divides the size evenly: 8388608 gives 8MiB, while 1536 gives 1536B.
std::string describe_stack_size(std::size_t stack_bytes) {
    if (stack_bytes % (1024 * 1024) == 0) return std::to_string(stack_bytes / (1024 * 1024)) + "MiB";
    if (stack_bytes % 1024 == 0) return std::to_string(stack_bytes / 1024) + "KiB";
    return std::to_string(stack_bytes) + "B";
}

Status run_with_stack(std::size_t stack_bytes, std::function<void()> body) {
    if (auto started = platform::run_on_thread_with_stack(stack_bytes, body); !started) {
        return fail("unable to create thread with " + describe_stack_size(stack_bytes) + " stack: " + started.error());
    }
    return {};
}

}  // namespace hub::shell
