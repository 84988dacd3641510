#pragma once
// Work from any thread onto the main thread: a queue and one posted message to a
// message-only window of ours, drained between the loop's other messages (modal loops of
// window moves and dialogs included). Every web-view call thus stays on the main thread.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace hub::shell::webview {

class MainThreadQueue {
public:
    // On the main thread, before anything posts. Fails (null) when the window cannot be made.
    static MainThreadQueue* create();

    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread; `work` runs on a later turn of the main thread's loop, in posting order.
    void post(std::function<void()> work);

private:
    MainThreadQueue() = default;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void drain();

    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool posted_ = false;  // a drain message is on its way
};

}  // namespace hub::shell::webview
