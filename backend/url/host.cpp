/*
 * Turns the host text of a URL into its serialised form. Bracketed text is read as IPv6 and
 * rewritten. Opaque hosts are checked for forbidden code points and then percent-encoded. Every
 * other host is percent-decoded, mapped to ASCII through domain_to_ascii, and then read as IPv4
 * when its last label is a number.
 */
#include "url/host.hpp"

#include "url/code_points.hpp"
#include "url/ip_address.hpp"
#include "url/percent_encoding.hpp"
#include "url/url.hpp"

namespace hub::url::detail {

namespace {

bool is_forbidden_host_code_point(char32_t c) {
    switch (c) {
        case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

Result<std::string> parse_opaque_host(std::string_view input) {
    std::string out;
    for (const char32_t c : utf8::to_code_points(input)) {
        if (is_forbidden_host_code_point(c)) return fail("invalid host: a character a host may not hold");
        append_percent_encoded(out, c, EncodeSet::c0_control);
    }
    return out;
}

}  // namespace

Result<std::string> parse_host(std::string_view input, bool is_opaque) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']')) return fail("invalid IPv6 address: no closing bracket");
        // substr drops both brackets. "[]" leaves an empty text, which the IPv6 reader rejects as
        // too few pieces.
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return address.failure();
        return "[" + serialize_ipv6(*address) + "]";
    }
    if (is_opaque) return parse_opaque_host(input);

    auto ascii_domain = domain_to_ascii(utf8::to_code_points(percent_decode(input)));
    if (!ascii_domain) return ascii_domain;
    if (ends_in_a_number(*ascii_domain)) {
        auto address = parse_ipv4(*ascii_domain);
        if (!address) return address.failure();
        return serialize_ipv4(*address);
    }
    return ascii_domain;
}

}  // namespace hub::url::detail
