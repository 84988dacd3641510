#pragma once
// A program without a console tells its user why it ends: a fatal error's message is shown
// in a message box before the report goes to standard error and the process ends.

#include <string>

namespace hub::shell::webview {

// From now on every fatal error is shown in a box titled `title` first.
void show_fatal_errors_in_box(std::string title);

// True from the moment a fatal error's box opens: its modal loop still dispatches this
// thread's messages, and nothing of the program may run on while it waits for its end.
bool fatal_error_showing();

}  // namespace hub::shell::webview
