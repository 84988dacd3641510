#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_store.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

struct FileLock::State {
    UniqueFd fd;  // closing it releases the lock
};

void FileLock::DropState::operator()(State* state) const { delete state; }

FileLock::Taken FileLock::take(const std::filesystem::path& lock_file, std::chrono::milliseconds patience) {
    Taken taken;
    // Read access is all flock needs. Not followed when it is a link, never inherited by a
    // child, and never waiting in open should something other than a file stand there.
    UniqueFd fd(::open(lock_file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.open()) {
        taken.error = {errno, std::system_category()};
        return taken;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        taken.error = {errno, std::system_category()};
        return taken;
    }
    if (!S_ISREG(info.st_mode)) {
        taken.error = not_a_regular_file();
        return taken;
    }
    const LockAttempt outcome = retry_while_busy(
        [&] {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return LockAttempt::locked;
            if (errno == EWOULDBLOCK || errno == EINTR) return LockAttempt::busy;
            taken.error = {errno, std::system_category()};
            return LockAttempt::failed;
        },
        patience);
    taken.timed_out = outcome == LockAttempt::busy;
    if (outcome == LockAttempt::locked) taken.lock = FileLock(new State{std::move(fd)});
    return taken;
}

}  // namespace hub::platform
