/*
 * Fills a buffer from the system-preferred random generator in pieces of at most 2^30 bytes, a
 * length that fits a ULONG.
 */
#include "platform/random_bytes.hpp"

#include <windows.h>

#include <bcrypt.h>
#include <winternl.h>

#include <algorithm>

namespace hub::platform {

Status fill_random_bytes(unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // A negative NTSTATUS is an error, reported as its Win32 code.
        if (status < 0) return os_failure(static_cast<int>(::RtlNtStatusToDosError(status)));
        bytes += chunk;
        size -= chunk;
    }
    return {};
}

}  // namespace hub::platform
