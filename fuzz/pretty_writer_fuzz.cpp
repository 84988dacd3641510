// The pretty writer on every value the reader accepts: parse, write, parse again gives
// the same value, in both member orders.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json_text.hpp"
#include "engine/pretty_json.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hub;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = json::parse_strict(text);
    if (!value) return 0;

    auto pretty = pretty_json_text(*value);
    fuzz::require(pretty.ok(), "every accepted value can be written");
    auto again = json::parse_strict(*pretty);
    fuzz::require(again.ok(), "the pretty text parses");
    fuzz::require(*again == *value, "the pretty text reads back as the same value");

    const json::OrderedJson ordered = *value;
    auto ordered_pretty = pretty_json_text(ordered);
    fuzz::require(ordered_pretty.ok(), "every accepted value can be written in insertion order");
    auto ordered_again = json::parse_strict(*ordered_pretty);
    fuzz::require(ordered_again.ok() && *ordered_again == *value, "insertion order reads back the same");
    return 0;
}
