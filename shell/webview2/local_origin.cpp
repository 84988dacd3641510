/*
 * Thin wrappers that turn the fixed local origin into its origin text, page URLs and request
 * filter.
 */
#include "webview2/local_origin.hpp"

namespace hub::shell::webview {

std::string local_origin() { return kLocalOrigin.origin(); }

std::string local_url(std::string_view path) { return kLocalOrigin.url(path); }

std::string local_request_filter() { return local_origin() + "/*"; }

}  // namespace hub::shell::webview
