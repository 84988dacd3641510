#pragma once

#include <string_view>

namespace hub {

// Where the tools' setup scripts and guides live: fixed when the program is built.
std::string_view resources_directory();

}  // namespace hub
