/*
 * Records the thread that calls mark_main_thread and compares later callers against it.
 */
#include "core/main_thread.hpp"

#include <thread>

namespace hub::shell {

namespace {

std::thread::id main_thread_id;

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

}  // namespace hub::shell
