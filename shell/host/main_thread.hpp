#pragma once
// The one thread that owns GTK and WebKit. Work from other threads reaches it through the
// event hub's queue (events, and the answers of calls made by the page).

namespace hub::shell {

// Records the calling thread as the main thread; called once by the host at start.
void mark_main_thread();
bool on_main_thread();

}  // namespace hub::shell
