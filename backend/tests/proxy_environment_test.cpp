// Which proxy a request takes from the environment, and NO_PROXY matching.
#include <gtest/gtest.h>

#include <string>

#include "engine/env_map.hpp"
#include "engine/endpoint/proxy_environment.hpp"

namespace hub {
namespace {

// Wraps a fixed map as the lookup the code under test reads, so a name that is present returns its
// value even when that value is empty, and an absent name returns nullopt; the table below relies
// on telling those two apart.
EnvironmentLookup environment_of(EnvMap variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
}

// Parses a target URL for a table row, and the EXPECT prints the text so a row with a bad URL can
// be told apart from a wrong proxy answer.
url::Url parsed(const std::string& text) {
    auto u = url::parse(text);
    EXPECT_TRUE(u) << text;
    return *u;
}

TEST(ProxyEnvironment, SchemeVariableWinsUpperCaseFirstThenAllProxy) {
    const struct {
        EnvMap variables;
        std::string target;
        std::optional<std::string> proxy;
    } cases[] = {
        {{}, "http://h/", std::nullopt},
        {{{"HTTP_PROXY", "http://upper:1"}, {"http_proxy", "http://lower:2"}}, "http://h/", "http://upper:1/"},
        {{{"http_proxy", "lower:2"}}, "http://h/", "http://lower:2/"},
        {{{"HTTP_PROXY", "http://p:1"}}, "https://h/", std::nullopt},
        {{{"HTTPS_PROXY", "http://s:3"}, {"ALL_PROXY", "socks5://a:4"}}, "https://h/", "http://s:3/"},
        {{{"all_proxy", "socks5h://a:4"}}, "https://h/", "socks5h://a:4"},
        // An empty or unusable value is passed over.
        {{{"HTTP_PROXY", ""}, {"http_proxy", "ftp://x"}, {"ALL_PROXY", "http://a:5"}}, "http://h/", "http://a:5/"},
        {{{"HTTP_PROXY", "http://p:1"}, {"NO_PROXY", "h"}}, "http://h/", std::nullopt},
        // NO_PROXY, when set, is the list; no_proxy is only read without it.
        {{{"HTTP_PROXY", "http://p:1"}, {"NO_PROXY", ""}, {"no_proxy", "h"}}, "http://h/", "http://p:1/"},
        {{{"HTTP_PROXY", "http://p:1"}, {"no_proxy", "h"}}, "http://h/", std::nullopt},
    };
    // Each row gets its own lookup, so variables from one row never reach the next.
    for (const auto& c : cases) {
        EXPECT_EQ(proxy_for(parsed(c.target), environment_of(c.variables)), c.proxy) << c.target;
    }
}

// A plain domain entry matches the host and its subdomains only at a dot boundary, so
// "example.com" matches "api.example.com" but not "badexample.com". Entries are trimmed and
// compared without case. Addresses match literally or by CIDR prefix, bracketed IPv6 hosts match
// unbracketed entries, and names are never resolved, so "localhost" does not match 127.0.0.1.
TEST(ProxyEnvironment, NoProxyMatchesDomainsAddressesAndNetworks) {
    const struct {
        const char* list;
        const char* host;
        bool matches;
    } cases[] = {
        {"*", "anything.example", true},
        {"*", "10.1.2.3", true},
        {"example.com", "example.com", true},
        {"example.com", "api.example.com", true},
        {".example.com", "example.com", true},
        {".example.com", "api.example.com", true},
        {"example.com", "badexample.com", false},
        {" other.org , EXAMPLE.com ", "api.example.com", true},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"10.0.0.0/8", "10.200.3.4", true},
        {"10.0.0.0/8", "11.0.0.1", false},
        {"::1", "[::1]", true},
        {"[fd00::]/8", "[fdab::1]", true},
        {"10.0.0.0/8", "[::1]", false},
        {"localhost", "127.0.0.1", false},
        {"", "example.com", false},
    };
    // Each row prints the list and host, because the same host appears under several lists.
    for (const auto& c : cases) {
        EXPECT_EQ(no_proxy_matches(c.list, c.host), c.matches) << "list " << c.list << " host " << c.host;
    }
}

}  // namespace
}  // namespace hub
