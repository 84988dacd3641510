#pragma once
// The environment values the settings, configuration and log paths are built from.

#include <optional>
#include <string>

namespace hub {

// What "%USERPROFILE%" stands for; the empty text when it is not set or not valid Unicode.
std::string user_profile_text();

// The user's temporary directory; nullopt when it is not set or not valid Unicode.
std::optional<std::string> temporary_directory_text();

}  // namespace hub
