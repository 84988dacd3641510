/*
 * Runs a function on a new thread with a chosen stack size and blocks until it returns, so the
 * thread can borrow the function by pointer for its whole life.
 */
#include "platform/stack_thread.hpp"

#include <windows.h>

#include <limits>

#include "unique_handle.hpp"

namespace hub::platform {

namespace {

DWORD WINAPI thread_entry(void* arg) {
    (*static_cast<const std::function<void()>*>(arg))();
    return 0;
}

}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
    // Sizes above half the address range are refused before any thread is made.
    if (stack_bytes > std::numeric_limits<SIZE_T>::max() / 2) return os_failure(ERROR_NOT_ENOUGH_MEMORY);
    // The size reserves the stack's address range; pages are committed as it grows.
    const UniqueHandle thread(::CreateThread(nullptr, stack_bytes, thread_entry, const_cast<std::function<void()>*>(&body),
                                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread.open()) return last_os_failure();
    ::WaitForSingleObject(thread.get(), INFINITE);
    return {};
}

}  // namespace hub::platform
