#include "platform/fail_fast.hpp"

#include <cstdlib>

namespace hub::platform {

void fail_fast() {
    // What __fastfail does, which GCC lacks: the kernel ends the process with
    // STATUS_STACK_BUFFER_OVERRUN (0xC0000409) without running any handler.
    // RaiseFailFastException would end it as 0xC0000602, abort() as 3.
    constexpr unsigned long kFastFailFatalAppExit = 7;
    __asm__ volatile("int $0x29" : : "c"(kFastFailFatalAppExit) : "memory");
    std::abort();  // not reached
}

}  // namespace hub::platform
