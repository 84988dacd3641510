#include "platform/file_lock.hpp"

#include <windows.h>

#include "owner_only_security.hpp"
#include "unique_handle.hpp"

namespace hub::platform {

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

Result<FileLock> FileLock::take(const std::filesystem::path& lock_file, std::chrono::milliseconds patience) {
    OwnerOnlySecurity owner_only;  // not inherited by children either
    HUB_TRY(owner_only.status());
    // Others may open it meanwhile: the lock, not the sharing mode, keeps writers apart.
    UniqueHandle file(::CreateFileW(lock_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    owner_only.attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.open()) return last_os_failure();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return os_failure(not_a_regular_file());
    HUB_TRY(retry_while_busy(
        [&]() -> Result<LockAttempt> {
            // The first byte stands for the whole file, which stays empty.
            OVERLAPPED at{};
            if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
                return LockAttempt::locked;
            }
            const DWORD code = ::GetLastError();
            if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockAttempt::busy;
            return os_failure(static_cast<int>(code));
        },
        patience));
    return FileLock(new State(std::move(file)));
}

}  // namespace hub::platform
