#pragma once
// An owned file descriptor of this process, closed when it is dropped.

#include <unistd.h>

#include <utility>

#include "platform/os_error.hpp"

namespace hub::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, so that a failing close (delayed write errors) can be reported.
    Status close() {
        if (::close(std::exchange(fd_, -1)) != 0) return last_os_failure();
        return {};
    }

private:
    int fd_ = -1;
};

}  // namespace hub::platform
