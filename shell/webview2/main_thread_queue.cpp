/*
 * Moves work onto the main thread through a message-only window. post appends to a mutex-guarded
 * deque and posts one kDrain message unless one is already pending. The window procedure, run by
 * the main thread's loop, calls drain. create stores the queue pointer in the window's user data
 * so the static procedure can find it.
 */
#include "webview2/main_thread_queue.hpp"

#include <cstdio>

#include "platform/os_error.hpp"
#include "webview2/fatal_box.hpp"

namespace hub::shell::webview {

namespace {

constexpr wchar_t kClassName[] = L"MirecastleHubMainThreadQueue";
constexpr UINT kDrain = WM_APP + 1;

}  // namespace

MainThreadQueue* MainThreadQueue::create() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = kClassName;
    ::RegisterClassExW(&window_class);
    // Worker threads may post until the process ends: the queue is never destroyed.
    auto* queue = new MainThreadQueue();
    queue->window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!queue->window_) {
        delete queue;
        return nullptr;
    }
    ::SetWindowLongPtrW(queue->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue));
    return queue;
}

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (posted_) return;
    // One message per drain, however much work waits.
    posted_ = ::PostMessageW(window_, kDrain, 0, 0) != FALSE;
    // When posting fails, posted_ stays false, so the next post tries again; the work already
    // queued waits until then.
    if (!posted_) {
        std::fprintf(stderr, "mirecastle-hub: work for the main thread waits: %s\n",
                     platform::describe_last_os_error().c_str());
    }
}

void MainThreadQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // posted_ is cleared together with the swap, and the batch then runs outside the lock. A
        // job may therefore post more work without deadlocking, and that work triggers a fresh
        // message and the next batch.
        batch.swap(queue_);
        posted_ = false;
    }
    for (auto& work : batch) work();
}

LRESULT CALLBACK MainThreadQueue::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kDrain) return ::DefWindowProcW(window, message, wparam, lparam);
    // Nothing runs on while a fatal error's message waits for its end.
    if (fatal_error_showing()) return 0;
    if (auto* queue = reinterpret_cast<MainThreadQueue*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) queue->drain();
    return 0;
}

}  // namespace hub::shell::webview
