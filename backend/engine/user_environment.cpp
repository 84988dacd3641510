/*
 * Reads the profile and temporary-directory variables and drops either one when it is not valid
 * UTF-8.
 */
#include "engine/user_environment.hpp"

#include "text/utf8.hpp"
#include "platform/user_locations.hpp"

namespace hub {

namespace {

std::optional<std::string> valid_unicode(std::optional<std::string> value) {
    // An unset value passes through as nullopt.
    if (value && !utf8::is_valid(*value)) return std::nullopt;
    return value;
}

}  // namespace

std::string user_profile_text() { return valid_unicode(platform::user_profile_variable()).value_or(""); }

std::optional<std::string> temporary_directory_text() {
    return valid_unicode(platform::temporary_directory_variable());
}

}  // namespace hub
