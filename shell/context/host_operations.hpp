#pragma once
// The host operations the page may call, named "<group>:<operation>".

#include <array>
#include <string_view>

namespace hub::shell {

// Every operation granted to the window "main": the default sets of the host's built-in
// groups and of the link-opening and deep-link plugins.
extern const std::array<std::string_view, 94> kGrantedHostOperations;

}  // namespace hub::shell
