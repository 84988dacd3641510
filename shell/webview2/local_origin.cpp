#include "webview2/local_origin.hpp"

#include "url/url.hpp"

namespace hub::shell::webview {

std::string local_origin() { return std::string(kLocalScheme) + "://" + std::string(kLocalHost); }

std::string local_url(std::string_view path) { return local_origin() + "/" + std::string(path); }

std::string local_request_filter() { return local_origin() + "/*"; }

std::optional<std::string> local_path(std::string_view uri) {
    auto parsed = url::parse(uri);
    if (!parsed || parsed->scheme != kLocalScheme || parsed->host != kLocalHost || parsed->port ||
        !parsed->username.empty() || !parsed->password.empty()) {
        return std::nullopt;
    }
    return parsed->pathname();
}

}  // namespace hub::shell::webview
