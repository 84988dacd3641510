#pragma once

#include <map>
#include <string>

namespace hub {

// Environment-variable names to values; its order carries no meaning.
using EnvMap = std::map<std::string, std::string>;

}  // namespace hub
