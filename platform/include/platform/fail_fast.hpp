#pragma once
// Ending the process at once, for a broken expectation: nothing is unwound, no exit handler
// runs, and the system closes what the process held.

namespace hub::platform {

// Windows: the fail-fast interrupt, exit status 0xC0000409. Elsewhere: SIGABRT.
[[noreturn]] void fail_fast();

}  // namespace hub::platform
