/*
 * Reads a settings file as a JSON document; a file that cannot be read, or text that fails the
 * strict parse, gives an empty object.
 */
#include "engine/settings/settings_document.hpp"

#include "engine/file_text.hpp"

namespace hub {

json::Json parse_settings_document(std::string_view text) {
    auto parsed = json::parse_strict(text);
    if (!parsed) return json::Json::object();
    return std::move(parsed).value();
}

json::Json read_settings_document_or_empty(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    return parse_settings_document(text ? *text : std::string_view());
}

}  // namespace hub
