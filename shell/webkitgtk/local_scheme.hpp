#pragma once
// The local origin: the embedded interface files served through a URI scheme of our own
// with one fixed host name, so local storage keeps one origin from run to run. What counts
// as an address of it is the host's one rule (core/local_origin).

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "context/ui_file_table.hpp"
#include "core/local_origin.hpp"

namespace hub::shell {

inline constexpr std::string_view kLocalScheme = "mirecastle-hub";
inline constexpr std::string_view kLocalHost = "localhost";
inline constexpr LocalOrigin kLocalOrigin{kLocalScheme, kLocalHost};

// "mirecastle-hub://localhost/<path>"
inline std::string local_url(std::string_view path) { return kLocalOrigin.url(path); }

// True for a URI of the local origin: its scheme and host, no port, no user information.
inline bool is_local_origin(std::string_view uri) { return is_local_origin(uri, kLocalOrigin); }

// Serves `files` under the local scheme, registered as secure and CORS-enabled.
// `files` must outlive the context.
void register_local_scheme(WebKitWebContext* context, const UiFileTable& files);

}  // namespace hub::shell
