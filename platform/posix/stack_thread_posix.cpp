/*
 * Runs a function on a new POSIX thread with a chosen stack size and returns only after that
 * thread has finished.
 */
#include "platform/stack_thread.hpp"

#include <pthread.h>

namespace hub::platform {

namespace {

void* thread_entry(void* arg) {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
}

// Pairs init with destroy, so every return path releases the attributes.
struct ThreadAttributes {
    pthread_attr_t attr;
    ThreadAttributes() { pthread_attr_init(&attr); }
    ~ThreadAttributes() { pthread_attr_destroy(&attr); }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
};

}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
    ThreadAttributes attributes;
    // pthread functions return the error number instead of setting errno, so it goes to os_failure
    // directly.
    if (const int error = pthread_attr_setstacksize(&attributes.attr, stack_bytes)) return os_failure(error);
    pthread_t thread;
    if (const int error = pthread_create(&thread, &attributes.attr, thread_entry,
                                         const_cast<std::function<void()>*>(&body))) {
        return os_failure(error);
    }
    // Joining before returning keeps body, passed by reference, alive for the thread's whole run.
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace hub::platform
