#pragma once
// The local origin of the Edge web view: plain HTTP on a fixed ".localhost" host name, whose
// every request the host answers itself from the embedded interface files. The name stays
// fixed so local storage keeps one origin from run to run; a ".localhost" origin is a
// secure context, so the page may write to the clipboard.

#include <optional>
#include <string>
#include <string_view>

namespace hub::shell::webview {

inline constexpr std::string_view kLocalScheme = "http";
inline constexpr std::string_view kLocalHost = "mirecastle-hub.localhost";

// "http://mirecastle-hub.localhost", as a page's location.origin reads.
std::string local_origin();

// "http://mirecastle-hub.localhost/<path>"
std::string local_url(std::string_view path);

// The filter under which the runtime hands the host every request of the local origin.
std::string local_request_filter();

// The path of a URI of the local origin (without query and fragment), or nothing for any
// other URI: another scheme, host, port or any user information.
std::optional<std::string> local_path(std::string_view uri);

inline bool is_local_origin(std::string_view uri) { return local_path(uri).has_value(); }

}  // namespace hub::shell::webview
