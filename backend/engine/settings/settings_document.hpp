#pragma once
// The settings file's content as one JSON value.

#include <filesystem>
#include <string_view>

#include "common/json_text.hpp"

namespace hub {

// The text's one JSON value; an empty object when the text does not parse (empty, a syntax
// error, text after the value, a byte-order mark, a number too large for a double).
json::Json parse_settings_document(std::string_view text);

// The file's document, where a file that cannot be read counts as empty text.
json::Json read_settings_document_or_empty(const std::filesystem::path& path);

}  // namespace hub
