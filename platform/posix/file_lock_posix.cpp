#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "unique_fd.hpp"

namespace hub::platform {

struct FileLock::State {
    UniqueFd fd;  // closing it releases the lock
};

void FileLock::DropState::operator()(State* state) const { delete state; }

Result<FileLock> FileLock::take(const std::filesystem::path& lock_file, std::chrono::milliseconds patience) {
    // Read access is all flock needs. Not followed when it is a link, never inherited by a
    // child, and never waiting in open should something other than a file stand there.
    UniqueFd fd(::open(lock_file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.open()) return last_os_failure();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return last_os_failure();
    if (!S_ISREG(info.st_mode)) return os_failure(not_a_regular_file());
    HUB_TRY(retry_while_busy(
        [&]() -> Result<LockAttempt> {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return LockAttempt::locked;
            if (errno == EWOULDBLOCK || errno == EINTR) return LockAttempt::busy;
            return last_os_failure();
        },
        patience));
    return FileLock(new State{std::move(fd)});
}

}  // namespace hub::platform
