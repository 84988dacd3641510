#pragma once
// URLs as the WHATWG URL Standard parses and writes them: the one URL reader of the backend,
// shared by the endpoint test and the deep-link handling.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/result.hpp"

namespace hub::url {

// A parsed URL. Every text is already in its serialised form (percent-encoded, hosts
// written out), so the accessors below only assemble.
struct Url {
    std::string scheme;  // lower case, without the ":"
    std::string username;
    std::string password;
    // Serialised host: a domain in ASCII, dotted IPv4, "[…]" IPv6, an opaque host, or the
    // empty host of a file URL. Absent for URLs without an authority.
    std::optional<std::string> host;
    // Absent when none was written or it equals the scheme's default.
    std::optional<std::uint16_t> port;
    // A URL such as "mailto:x" has one opaque path text; every other URL a list of segments.
    bool has_opaque_path = false;
    std::string opaque_path;
    std::vector<std::string> path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;

    // The whole URL; without the "#fragment" when asked.
    std::string href(bool exclude_fragment = false) const;

    // The parts as the URL Standard's API names them.
    std::string protocol() const;  // "https:"
    std::string host_and_port() const;  // "host" in the API: "example.com:8080"
    std::string hostname() const;
    std::string port_text() const;
    std::string pathname() const;
    std::string search() const;  // "?q" or "" when the query is absent or empty
    std::string hash() const;    // "#f" or "" when the fragment is absent or empty
};

// Parses `input` on its own or against `base`. Fails with a short English description.
Result<Url> parse(std::string_view input, const Url* base = nullptr);

// The default port of a special scheme; none for other schemes and for "file".
std::optional<std::uint16_t> default_port(std::string_view scheme);

// Replaces every "%XX" with the byte it names; any other "%" stays as it is. The result is
// bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace hub::url
