#pragma once
// Process identities, as far as files that name their writer need them.

#include <cstdint>

namespace hub::platform {

std::uint64_t current_process_id();

// Whether a process with this id runs now. An id that the system has since given to another
// process counts as running: callers use this only to decide that something is abandoned.
bool process_is_running(std::uint64_t process_id);

}  // namespace hub::platform
