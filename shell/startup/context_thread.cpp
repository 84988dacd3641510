#include "startup/context_thread.hpp"

#include "platform/os_error.hpp"
#include "platform/stack_thread.hpp"

namespace hub::shell {

namespace {

Failure start_failure(std::size_t stack_bytes, const std::error_code& error) {
    return fail("unable to create thread with " + describe_stack_size(stack_bytes) +
                " stack: " + platform::describe_error(error));
}

}  // namespace

std::string describe_stack_size(std::size_t stack_bytes) {
    if (stack_bytes % (1024 * 1024) == 0) return std::to_string(stack_bytes / (1024 * 1024)) + "MiB";
    if (stack_bytes % 1024 == 0) return std::to_string(stack_bytes / 1024) + "KiB";
    return std::to_string(stack_bytes) + "B";
}

Status run_with_stack(std::size_t stack_bytes, std::function<void()> body) {
    if (const auto error = platform::run_on_thread_with_stack(stack_bytes, body)) return start_failure(stack_bytes, error);
    return {};
}

}  // namespace hub::shell
