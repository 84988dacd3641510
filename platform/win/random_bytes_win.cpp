#include "platform/random_bytes.hpp"

#include <windows.h>

#include <bcrypt.h>
#include <winternl.h>

#include <algorithm>

namespace hub::platform {

std::error_code fill_random_bytes(unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) return {static_cast<int>(::RtlNtStatusToDosError(status)), std::system_category()};
        bytes += chunk;
        size -= chunk;
    }
    return {};
}

}  // namespace hub::platform
