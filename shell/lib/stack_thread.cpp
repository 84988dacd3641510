/*
 * Runs a body on a new POSIX thread with a chosen stack size and waits for it to finish.
 * ThreadAttributes destroys its attribute object on every return path. Errors carry the size as
 * described by describe_stack_size, the strerror text and the error number.
 */
#include "lib/stack_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace hub::shell {

namespace {

void* thread_entry(void* arg) {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
}

struct ThreadAttributes {
    pthread_attr_t attr;
    ThreadAttributes() { pthread_attr_init(&attr); }
    ~ThreadAttributes() { pthread_attr_destroy(&attr); }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
};

// pthread functions return their error number instead of setting errno, so that number is what
// gets passed in here.
Failure start_failure(std::size_t stack_bytes, int error) {
    return fail("unable to create thread with " + describe_stack_size(stack_bytes) + " stack: " +
                std::strerror(error) + " (os error " + std::to_string(error) + ")");
}

}  // namespace

// Picks the largest exact unit: 8388608 gives "8MiB", 2048 gives "2KiB", 1536 gives "1536B". Zero
// gives "0MiB".
std::string describe_stack_size(std::size_t stack_bytes) {
    if (stack_bytes % (1024 * 1024) == 0) return std::to_string(stack_bytes / (1024 * 1024)) + "MiB";
    if (stack_bytes % 1024 == 0) return std::to_string(stack_bytes / 1024) + "KiB";
    return std::to_string(stack_bytes) + "B";
}

Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
    ThreadAttributes attributes;
    if (const int error = pthread_attr_setstacksize(&attributes.attr, stack_bytes)) {
        return start_failure(stack_bytes, error);
    }
    pthread_t thread;
    // Passing &body is enough, because the join below keeps body alive until the thread has
    // finished.
    if (const int error = pthread_create(&thread, &attributes.attr, thread_entry, &body)) {
        return start_failure(stack_bytes, error);
    }
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace hub::shell
