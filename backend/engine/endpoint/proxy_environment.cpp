/*
 * Picks the proxy for a target URL from environment variables and decides whether NO_PROXY exempts
 * the host. proxy_for walks the scheme's variable names in order and keeps the first value that
 * usable_proxy_url accepts. It then checks NO_PROXY (upper case before lower) through
 * no_proxy_matches. Each list entry is trimmed and lower-cased. It is then compared as an address
 * or CIDR network when the host parses as an IP, and as a domain suffix otherwise.
 */
#include "engine/endpoint/proxy_environment.hpp"

#include <algorithm>
#include <array>

#include "platform/user_locations.hpp"
#include "url/ip_address.hpp"

namespace hub {

namespace {

// An IPv4 (4 bytes) or IPv6 (16 bytes) address, most significant byte first.
struct IpBytes {
    std::array<unsigned char, 16> bytes{};
    unsigned size = 0;
};

std::optional<IpBytes> ip_of(std::string_view text) {
    // URL hosts serialise IPv6 in brackets, so "[::1]" is unwrapped to parse like "::1".
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    IpBytes ip;
    // Any colon selects IPv6; each 16-bit piece is stored high byte first, so 0x0a0b becomes bytes
    // 0x0a, 0x0b.
    if (text.find(':') != std::string_view::npos) {
        const auto pieces = url::parse_ipv6(text);
        if (!pieces) return std::nullopt;
        ip.size = 16;
        for (std::size_t i = 0; i < 8; ++i) {
            ip.bytes[2 * i] = static_cast<unsigned char>((*pieces)[i] >> 8);
            ip.bytes[2 * i + 1] = static_cast<unsigned char>((*pieces)[i] & 0xFF);
        }
        return ip;
    }
    // The ends_in_a_number test keeps a name such as "example.com" from being parsed as IPv4.
    if (text.empty() || !url::ends_in_a_number(text)) return std::nullopt;
    const auto address = url::parse_ipv4(text);
    if (!address) return std::nullopt;
    ip.size = 4;
    for (unsigned i = 0; i < 4; ++i) ip.bytes[i] = static_cast<unsigned char>(*address >> (24 - 8 * i));
    return ip;
}

// `entry` is an address ("10.0.0.1", "::1") or a network ("10.0.0.0/8") that holds `host`.
bool network_holds(std::string_view entry, const IpBytes& host) {
    const auto slash = entry.find('/');
    const auto network = ip_of(entry.substr(0, slash));
    // An IPv4 entry never matches an IPv6 host, nor the reverse.
    if (!network || network->size != host.size) return false;
    // Without a slash the whole address must match: 32 bits for IPv4, 128 for IPv6.
    unsigned prefix_bits = host.size * 8;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        prefix_bits = static_cast<unsigned>(std::stoul(std::string(digits)));
        if (prefix_bits > host.size * 8) return false;
    }
    for (unsigned bit = 0; bit < prefix_bits; ++bit) {
        const unsigned mask = 0x80u >> (bit % 8);
        if ((network->bytes[bit / 8] & mask) != (host.bytes[bit / 8] & mask)) return false;
    }
    return true;
}

bool domain_covers(std::string_view entry, std::string_view host) {
    if (entry.starts_with('.')) entry.remove_prefix(1);
    if (entry.empty()) return false;
    // ".example.com" and "example.com" both cover example.com and a.example.com, but not
    // badexample.com, because the byte before the suffix must be a dot.
    return host == entry || (host.size() > entry.size() && host.ends_with(entry) &&
                             host[host.size() - entry.size() - 1] == '.');
}

std::string trimmed_lower(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string out(text.substr(first, last - first + 1));
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

bool is_proxy_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a" ||
           scheme == "socks5" || scheme == "socks5h";
}

std::optional<std::string> usable_proxy_url(const std::string& value) {
    // A value of only white space counts as unset.
    if (trimmed_lower(value).empty()) return std::nullopt;
    const std::string text = value.find("://") == std::string::npos ? "http://" + value : value;
    const auto proxy = url::parse(text);
    if (!proxy || !proxy->host || proxy->host->empty() || !is_proxy_scheme(proxy->scheme)) return std::nullopt;
    return proxy->href();
}

}  // namespace

std::optional<std::string> process_environment(const char* name) { return platform::environment_variable(name); }

bool no_proxy_matches(std::string_view no_proxy_list, std::string_view host) {
    const auto host_ip = ip_of(host);
    std::size_t start = 0;
    // Using <= also reads the entry after the last comma; an empty list yields one empty entry,
    // which is skipped, and then start passes the end.
    while (start <= no_proxy_list.size()) {
        const auto comma = std::min(no_proxy_list.find(',', start), no_proxy_list.size());
        const std::string entry = trimmed_lower(no_proxy_list.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty()) continue;
        if (entry == "*") return true;
        // The host's kind picks the test: an IP host is never matched by a domain entry, and a
        // name host is never matched by a network.
        if (host_ip ? network_holds(entry, *host_ip) : domain_covers(entry, host)) return true;
    }
    return false;
}

std::optional<std::string> proxy_for(const url::Url& target, const EnvironmentLookup& environment) {
    static const char* const kHttpNames[] = {"HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"};
    static const char* const kHttpsNames[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"};
    std::optional<std::string> proxy;
    // https targets read HTTPS_PROXY first; every other scheme reads HTTP_PROXY first. A set but
    // unusable value leaves proxy empty, so the search goes on to the next name.
    for (const char* name : target.scheme == "https" ? kHttpsNames : kHttpNames) {
        if (const auto value = environment(name)) proxy = usable_proxy_url(*value);
        if (proxy) break;
    }
    if (!proxy) return std::nullopt;
    auto no_proxy = environment("NO_PROXY");
    if (!no_proxy) no_proxy = environment("no_proxy");
    // A target without a host cannot be exempted.
    if (no_proxy && target.host && no_proxy_matches(*no_proxy, *target.host)) return std::nullopt;
    return proxy;
}

}  // namespace hub
