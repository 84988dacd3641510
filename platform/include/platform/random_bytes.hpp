#pragma once
// Bytes from the system's cryptographic random source.

#include <cstddef>
#include <system_error>

namespace hub::platform {

// Fills all `size` bytes at `bytes`, or fails with the system's code.
std::error_code fill_random_bytes(unsigned char* bytes, std::size_t size);

}  // namespace hub::platform
