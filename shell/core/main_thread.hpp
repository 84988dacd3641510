#pragma once
// The one thread that owns the window, the web view and every page's state. Work from other
// threads reaches it through a function the web-engine backend provides.

#include <functional>

namespace hub::shell {

// Queues `work` to run on the main thread, on a later turn of its event loop, never inside
// the call. Callable from any thread.
using RunOnMainThread = std::function<void(std::function<void()> work)>;

// Records the calling thread as the main thread; called once by the host at start.
void mark_main_thread();
bool on_main_thread();

}  // namespace hub::shell
