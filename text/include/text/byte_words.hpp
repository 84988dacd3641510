#pragma once
// Tests on eight bytes at once, for scanning text that is mostly plain ASCII.

#include <cstdint>
#include <cstring>

namespace hub::words {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Some byte has its high bit set (is not ASCII).
constexpr bool any_high_bit(std::uint64_t word) { return (word & kHighBits) != 0; }

// Some byte is below `limit` (at most 0x80); exact when no byte has its high bit set.
constexpr bool any_below(std::uint64_t word, unsigned char limit) {
    return ((word - kOnes * limit) & ~word & kHighBits) != 0;
}

// Some byte equals `b`.
constexpr bool any_equal(std::uint64_t word, unsigned char b) { return any_below(word ^ (kOnes * b), 1); }

}  // namespace hub::words
