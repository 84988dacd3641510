#include "platform/child_process.hpp"

#include <algorithm>

namespace hub::platform {

bool valid_environment(const std::vector<EnvironmentEntry>& entries) {
    const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
    return std::all_of(entries.begin(), entries.end(), [&](const EnvironmentEntry& entry) {
        return !entry.name.empty() && entry.name.find('=') == std::string::npos && !has_nul(entry.name) &&
               !has_nul(entry.value);
    });
}

}  // namespace hub::platform
