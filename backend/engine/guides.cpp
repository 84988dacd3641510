/*
 * Finds a tool's README.md under the resources directory, in the folder that holds its install
 * script. An unknown tool, a tool without a script, or a guide that is unreadable or not UTF-8
 * gives nullopt.
 */
#include "engine/guides.hpp"

#include "engine/catalogue.hpp"
#include "engine/file_text.hpp"
#include "engine/resources_location.hpp"
#include "platform/utf8_path.hpp"

namespace hub {

std::optional<std::string> read_guide(std::string_view tool) { return read_guide_in(resources_directory(), tool); }

std::optional<std::string> read_guide_in(std::string_view resources_directory, std::string_view tool) {
    const auto entry = find_tool(tool_catalogue(), tool);
    if (!entry || !entry->install_script) return std::nullopt;
    // The tool's directory is the script path's first component.
    const std::string_view script = *entry->install_script;
    // "uv/setup-uv.ps1" gives "uv"; a script path without '/' is taken whole, since find returns
    // npos.
    const std::string_view tool_directory = script.substr(0, script.find('/'));
    const std::string guide =
        std::string(resources_directory) + "/" + std::string(tool_directory) + "/README.md";
    auto text = read_text_file(platform::path_from_utf8(guide));
    if (!text) return std::nullopt;
    return std::move(text).value();
}

}  // namespace hub
