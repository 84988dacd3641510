#pragma once
// Which registered runtime versions the host will use.

#include <string_view>

namespace hub::shell::webview {

// The oldest runtime whose interfaces hold everything this host calls.
inline constexpr std::string_view kOldestRuntimeVersion = "86.0.616.0";

// True for a version text "a.b.c.d" (four decimal numbers) at or above the oldest usable
// one. Missing, empty, malformed and "0.0.0.0" (an uninstalled runtime's mark) are not.
bool runtime_version_usable(std::string_view version);

}  // namespace hub::shell::webview
