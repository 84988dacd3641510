#pragma once
// The pretty form in which the settings file and configs.json are written: two-space
// indentation, no trailing newline, standard escapes only, integers as read, every other
// number in its shortest round-trip form.

#include <optional>
#include <string>

#include "common/json_text.hpp"
#include "result/result.hpp"

namespace hub {

// Members in the value's own order: by UTF-8 bytes for Json, insertion order for OrderedJson.
// Fails on a number JSON cannot hold and on nesting deeper than json::kMaxNestingDepth.
Result<std::string> pretty_json_text(const json::Json& value);
Result<std::string> pretty_json_text(const json::OrderedJson& value);

// The shortest decimal text that reads back as `value`, with ".0" unless it has an exponent
// (1.5, 100.0, 1e16, 1.5e-7); nullopt for infinities and NaN, which JSON cannot hold.
std::optional<std::string> shortest_number_text(double value);

}  // namespace hub
