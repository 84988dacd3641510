/*
 * Owns at most one kernel HANDLE and closes it with CloseHandle when it is replaced or destroyed.
 * INVALID_HANDLE_VALUE is stored as null, so open() is false for both of the system's failure
 * markers.
 */
#pragma once
// An owned kernel handle of this process, closed when it is dropped.

#include <windows.h>

#include <utility>

namespace hub::platform {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The self-check keeps a self-move from closing the very handle it would keep.
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    bool open() const { return handle_ != nullptr; }
    // Gives up ownership without closing; the caller then has to close the returned handle.
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) {
        if (handle_) ::CloseHandle(handle_);
        handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace hub::platform
