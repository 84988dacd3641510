#pragma once
// The backend's one JSON layer: compact writing for answers and events, strict reading.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "result/result.hpp"

namespace hub::json {

// Objects keep their keys sorted by UTF-8 bytes.
using Json = nlohmann::json;
// Objects keep their keys in insertion order, for records whose key order is fixed.
using OrderedJson = nlohmann::ordered_json;

// The deepest nesting of arrays and objects that is read or written: "[]" is one level,
// "[[]]" two. Real settings and configuration files stay far below it; a deeper text does
// not parse, so nothing downstream ever meets one. The bound also keeps the indented
// form, whose size grows with the square of the depth, small.
inline constexpr std::size_t kMaxNestingDepth = 512;

// The failure text of a value nested deeper than kMaxNestingDepth.
std::string too_deeply_nested();

// Compact text: no blanks, standard escapes only, non-ASCII written unchanged as UTF-8.
// Invalid UTF-8 inside a string is written as U+FFFD rather than failing.
std::string compact(const Json& value);
std::string compact(const OrderedJson& value);

// One JSON string literal for the given text, written as compact() writes a string value.
std::string quote(std::string_view text);
// The same literal appended to `out`.
void append_quoted(std::string& out, std::string_view text);
// True when every byte of `text` stands in a string literal as it is (printable ASCII other
// than the quotation mark and the backslash), so the literal is the text in quotes.
bool is_plain_text(std::string_view text);

// Exactly one JSON value, optionally surrounded by JSON white space. A byte-order mark,
// an empty text, anything after the value or nesting deeper than kMaxNestingDepth makes
// the text not parse. Time and memory are linear in the text's length.
Result<Json> parse_strict(std::string_view text);

}  // namespace hub::json
