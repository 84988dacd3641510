/*
 * Fills a buffer from the kernel's getrandom, calling again until every requested byte is written.
 */
#include "platform/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>

namespace hub::platform {

Status fill_random_bytes(unsigned char* bytes, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        // A zero return would loop forever, so it is reported as EIO.
        if (got <= 0) return os_failure(got < 0 ? errno : EIO);
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace hub::platform
