#pragma once

#include <string_view>

namespace hub {

// An event name is non-empty UTF-8 made of letters, digits and the characters - / : _
bool is_valid_event_name(std::string_view name);

}  // namespace hub
