#pragma once

namespace hub::shell {

// The application's start: wires the program into the host and runs the window event
// loop on the main thread. Never returns: the process ends with 0 when the last window
// closes, or through a fatal error.
[[noreturn]] void run();

}  // namespace hub::shell
