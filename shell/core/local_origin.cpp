#include "core/local_origin.hpp"

#include "url/url.hpp"

namespace hub::shell {

std::string LocalOrigin::origin() const { return std::string(scheme) + "://" + std::string(host); }

std::string LocalOrigin::url(std::string_view path) const { return origin() + "/" + std::string(path); }

std::optional<std::string> local_path(std::string_view uri, const LocalOrigin& origin) {
    auto parsed = url::parse(uri);
    // The interface never puts a user name or password in an address: one that carries
    // either is no page of ours, whatever origin an engine would give it.
    if (!parsed || parsed->scheme != origin.scheme || parsed->host != origin.host || parsed->port ||
        !parsed->username.empty() || !parsed->password.empty()) {
        return std::nullopt;
    }
    return parsed->pathname();
}

}  // namespace hub::shell
