/*
 * Decides whether a process id names a live process by opening it only to wait on it and checking
 * that it has not yet signalled its exit.
 */
#include "platform/processes.hpp"

#include <windows.h>

#include <limits>

#include "unique_handle.hpp"

namespace hub::platform {

std::uint64_t current_process_id() { return ::GetCurrentProcessId(); }

bool process_is_running(std::uint64_t process_id) {
    // Zero and ids beyond a DWORD are never reported as running.
    if (process_id == 0 || process_id > std::numeric_limits<DWORD>::max()) return false;
    const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process_id)));
    // Refused means it exists, owned by someone else.
    if (!process.open()) return ::GetLastError() == ERROR_ACCESS_DENIED;
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace hub::platform
