#include "host/main_thread.hpp"

#include <glib.h>

#include <thread>

namespace hub::shell {

namespace {

std::thread::id main_thread_id;

gboolean run_queued(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void drop_queued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void run_on_main_thread(std::function<void()> work) {
    if (on_main_thread()) {
        work();
        return;
    }
    // g_main_context_invoke could run the work on this thread when the loop is not
    // running; an idle source always waits for the main loop.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)), drop_queued);
}

}  // namespace hub::shell
