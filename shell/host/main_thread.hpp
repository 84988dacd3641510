#pragma once
// The one thread that owns GTK and WebKit, and the way other threads hand it work.

#include <functional>

namespace hub::shell {

// Records the calling thread as the main thread; called once by the host at start.
void mark_main_thread();
bool on_main_thread();

// Runs `work` on the main thread: at once when called there, otherwise queued for the
// main loop's next turn. Work queued after the loop has ended is dropped.
void run_on_main_thread(std::function<void()> work);

}  // namespace hub::shell
