#pragma once
// The local origin: the one origin whose pages get the bridge, the host operations and the
// embedded interface files. Each web engine serves it under a scheme and host of its own;
// what counts as an address of it is decided here, once, for every engine.

#include <optional>
#include <string>
#include <string_view>

namespace hub::shell {

struct LocalOrigin {
    std::string_view scheme;  // lower case, as the URL parser writes it
    std::string_view host;    // as the URL parser writes it

    // "<scheme>://<host>", as a page's location.origin reads.
    std::string origin() const;
    // "<scheme>://<host>/<path>"
    std::string url(std::string_view path) const;
};

// The path of `uri` (without query and fragment) when it is an address of `origin`, else
// nothing: another scheme, host or port, a user name or a password, or text that is not a
// URL. Read as the WHATWG URL Standard reads it, as the web engines do.
std::optional<std::string> local_path(std::string_view uri, const LocalOrigin& origin);

inline bool is_local_origin(std::string_view uri, const LocalOrigin& origin) {
    return local_path(uri, origin).has_value();
}

}  // namespace hub::shell
