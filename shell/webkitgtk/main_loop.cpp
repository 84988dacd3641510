/*
 * Hands work to the GLib main loop: the function is moved to the heap, run once at default
 * priority on a later turn, then deleted by the destroy notify.
 */
#include "webkitgtk/main_loop.hpp"

#include <glib.h>

namespace hub::shell {

void run_on_main_loop(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace hub::shell
