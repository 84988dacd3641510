#pragma once
// IPv4 and IPv6 addresses as URL hosts: the URL Standard's lenient readers and its writers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "result/result.hpp"

namespace hub::url {

using Ipv6Pieces = std::array<std::uint16_t, 8>;

// True when the last dot-separated label (a trailing empty one aside) is a number, so the
// host must be read as an IPv4 address.
bool ends_in_a_number(std::string_view ascii_host);

// One to four parts, each decimal, octal ("0…") or hexadecimal ("0x…"); the last part
// fills the remaining bytes.
Result<std::uint32_t> parse_ipv4(std::string_view text);

// The text between the brackets, "::" compression and a trailing dotted IPv4 included.
Result<Ipv6Pieces> parse_ipv6(std::string_view text);

std::string serialize_ipv4(std::uint32_t address);
// Without the brackets; the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const Ipv6Pieces& address);

}  // namespace hub::url
