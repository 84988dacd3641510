#pragma once
// Which proxy a request goes through, taken from the environment the way HTTP clients
// commonly read it: ALL_PROXY, HTTPS_PROXY, HTTP_PROXY and NO_PROXY, upper or lower case.

#include <functional>
#include <optional>
#include <string>

#include "url/url.hpp"

namespace hub {

// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// This process's environment.
std::optional<std::string> process_environment(const char* name);

// The proxy URL for a request to `target`, or nullopt to go direct. The scheme's own
// variable (upper case first) wins over ALL_PROXY; a value without "scheme://" is an
// http proxy; a value that is not a usable proxy URL is passed over.
std::optional<std::string> proxy_for(const url::Url& target, const EnvironmentLookup& environment);

// Whether a NO_PROXY list names `host` (a serialised URL host): "*", a domain that equals
// the host or one of its parent domains (with or without a leading "."), an IP address, or
// an IP network in CIDR form.
bool no_proxy_matches(std::string_view no_proxy_list, std::string_view host);

}  // namespace hub
