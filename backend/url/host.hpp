#pragma once
// Host reading for the URL parser.

#include <string>
#include <string_view>

#include "result/result.hpp"

namespace hub::url::detail {

// Reads the host text of a URL and returns it serialised. Special schemes read domains
// (through IDNA) and IPv4 addresses; the others keep an opaque host. "[…]" is IPv6 for both.
Result<std::string> parse_host(std::string_view input, bool is_opaque);

// UTS #46 processing as the URL Standard asks for it (not strict); the ASCII result.
Result<std::string> domain_to_ascii(std::u32string_view domain);

}  // namespace hub::url::detail
