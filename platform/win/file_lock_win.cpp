#include "platform/file_lock.hpp"

#include <windows.h>

#include "owner_only_security.hpp"
#include "platform/file_store.hpp"
#include "unique_handle.hpp"

namespace hub::platform {

namespace {

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

}  // namespace

struct FileLock::State {
    explicit State(UniqueHandle handle) : file(std::move(handle)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Unlocked before the handle closes: the system may take a while to drop the lock of a
    // closed handle.
    ~State() {
        OVERLAPPED at{};
        ::UnlockFileEx(file.get(), 0, 1, 0, &at);
    }
    UniqueHandle file;
};

void FileLock::DropState::operator()(State* state) const { delete state; }

FileLock::Taken FileLock::take(const std::filesystem::path& lock_file, std::chrono::milliseconds patience) {
    Taken taken;
    OwnerOnlySecurity owner_only;  // not inherited by children either
    if (owner_only.error()) {
        taken.error = owner_only.error();
        return taken;
    }
    // Others may open it meanwhile: the lock, not the sharing mode, keeps writers apart.
    UniqueHandle file(::CreateFileW(lock_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    owner_only.attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.open()) {
        taken.error = last_error();
        return taken;
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        taken.error = not_a_regular_file();
        return taken;
    }
    const LockAttempt outcome = retry_while_busy(
        [&] {
            // The first byte stands for the whole file, which stays empty.
            OVERLAPPED at{};
            if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
                return LockAttempt::locked;
            }
            const DWORD code = ::GetLastError();
            if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockAttempt::busy;
            taken.error = {static_cast<int>(code), std::system_category()};
            return LockAttempt::failed;
        },
        patience);
    taken.timed_out = outcome == LockAttempt::busy;
    if (outcome == LockAttempt::locked) taken.lock = FileLock(new State(std::move(file)));
    return taken;
}

}  // namespace hub::platform
