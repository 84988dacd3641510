#include "platform/child_process.hpp"

namespace hub::platform {

bool valid_environment_entry(const EnvironmentEntry& entry) {
    const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
    return !entry.name.empty() && entry.name.find('=') == std::string::npos && !has_nul(entry.name) &&
           !has_nul(entry.value);
}

}  // namespace hub::platform
