#pragma once
// The local origin of the Edge web view: plain HTTP on a fixed ".localhost" host name, whose
// every request the host answers itself from the embedded interface files. The name stays
// fixed so local storage keeps one origin from run to run; a ".localhost" origin is a
// secure context, so the page may write to the clipboard. What counts as an address of it
// is the host's one rule (core/local_origin).

#include <optional>
#include <string>
#include <string_view>

#include "core/local_origin.hpp"

namespace hub::shell::webview {

inline constexpr std::string_view kLocalScheme = "http";
inline constexpr std::string_view kLocalHost = "mirecastle-hub.localhost";
inline constexpr LocalOrigin kLocalOrigin{kLocalScheme, kLocalHost};

// "http://mirecastle-hub.localhost", as a page's location.origin reads.
std::string local_origin();

// "http://mirecastle-hub.localhost/<path>"
std::string local_url(std::string_view path);

// The filter under which the runtime hands the host every request of the local origin.
std::string local_request_filter();

// The path of a URI of the local origin (without query and fragment), or nothing for any
// other URI: another scheme, host, port or any user information.
inline std::optional<std::string> local_path(std::string_view uri) { return shell::local_path(uri, kLocalOrigin); }

inline bool is_local_origin(std::string_view uri) { return shell::is_local_origin(uri, kLocalOrigin); }

}  // namespace hub::shell::webview
