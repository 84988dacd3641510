#include "platform/processes.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace hub::platform {

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

bool process_is_running(std::uint64_t process_id) {
    // 0 and negative ids address process groups, not one process.
    if (process_id == 0 || process_id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    // Signal 0 only asks whether the process exists; EPERM means it does, owned by another user.
    return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

}  // namespace hub::platform
