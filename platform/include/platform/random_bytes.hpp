#pragma once
// Bytes from the system's cryptographic random source.

#include <cstddef>

#include "platform/os_error.hpp"

namespace hub::platform {

// Fills all `size` bytes at `bytes`, or fails with the system's error.
Status fill_random_bytes(unsigned char* bytes, std::size_t size);

}  // namespace hub::platform
