#pragma once
// The local origin: the embedded interface files served through a URI scheme of our own
// with one fixed host name, so local storage keeps one origin from run to run.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "context/ui_file_table.hpp"

namespace hub::shell {

inline constexpr std::string_view kLocalScheme = "mirecastle-hub";
inline constexpr std::string_view kLocalHost = "localhost";

// "mirecastle-hub://localhost/<path>"
std::string local_url(std::string_view path);

// True for a URI of the local scheme and host.
bool is_local_origin(std::string_view uri);

// Serves `files` under the local scheme, registered as secure and CORS-enabled.
// `files` must outlive the context.
void register_local_scheme(WebKitWebContext* context, const UiFileTable& files);

}  // namespace hub::shell
