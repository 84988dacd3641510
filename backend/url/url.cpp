/*
 * Assembles a URL and its parts from fields that are already serialised. href joins the scheme,
 * the authority, the path, the query and the fragment, using the same part accessors that callers
 * can use on their own.
 */
#include "url/url.hpp"

namespace hub::url {

bool Url::is_special() const {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

std::string Url::href(bool exclude_fragment) const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        // Userinfo is written when either field is set, for example user "a" with an empty
        // password gives "a@".
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += host_and_port();
    } else if (!has_opaque_path && path.size() > 1 && path[0].empty()) {
        // Keeps "//" at the start of the path from reading as an authority.
        out += "/.";
    }
    out += pathname();
    // A present but empty query still adds "?" here, whereas search() returns "".
    if (query) out += "?" + *query;
    if (!exclude_fragment && fragment) out += "#" + *fragment;
    return out;
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_and_port() const {
    if (!host) return {};
    // For example, host "example.com" with port 8080 gives "example.com:8080".
    return port ? *host + ":" + std::to_string(*port) : *host;
}

std::string Url::hostname() const { return host.value_or(std::string()); }

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }

std::string Url::pathname() const {
    if (has_opaque_path) return opaque_path;
    std::string out;
    // For example, segments {"a", "b"} give "/a/b", and an empty list gives "".
    for (const auto& segment : path) out += "/" + segment;
    return out;
}

std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

}  // namespace hub::url
