/*
 * Answers a runtime request under the local origin: URIs outside it get a plain-text 404,
 * file-table errors get a 500 carrying the error text, and served files get a 200 with their
 * content type.
 */
#include "webview2/local_response.hpp"

#include "webview2/local_origin.hpp"

namespace hub::shell::webview {

namespace {

LocalResponse plain_text(int status, std::string reason, std::string body) {
    return LocalResponse{status, std::move(reason), "Content-Type: text/plain; charset=utf-8", std::move(body)};
}

}  // namespace

LocalResponse local_response(const UiFileTable& files, std::string_view uri) {
    const auto path = local_path(uri);
    if (!path) return plain_text(404, "Not Found", "not a file of the interface\n");
    auto served = files.serve(*path);
    if (!served) return plain_text(500, "Internal Server Error", served.error() + "\n");
    return LocalResponse{200, "OK", "Content-Type: " + served->content_type, std::move(served->body)};
}

}  // namespace hub::shell::webview
