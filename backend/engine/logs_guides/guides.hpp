#pragma once
// The tools' guides: README.md in each tool's directory under the resources directory.

#include <optional>
#include <string>
#include <string_view>

namespace hub {

// The guide of the catalogue tool `tool`, read as UTF-8; nullopt for an unknown tool, a
// tool without a setup script, or a guide that is missing, unreadable or not UTF-8.
std::optional<std::string> read_guide(std::string_view tool);

// The same under another resources directory.
std::optional<std::string> read_guide_in(std::string_view resources_directory, std::string_view tool);

}  // namespace hub
