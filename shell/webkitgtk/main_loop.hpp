#pragma once
// GLib's main loop as the host's main thread.

#include <functional>

namespace hub::shell {

// Queues `work` for a later turn of the main loop; callable from any thread.
void run_on_main_loop(std::function<void()> work);

}  // namespace hub::shell
