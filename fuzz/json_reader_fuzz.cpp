// The strict JSON reader on any bytes: it answers a value or a failure, and a value it
// accepts reads back the same from its compact text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json_text.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hub;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = json::parse_strict(text);
    if (!value) return 0;
    auto again = json::parse_strict(json::compact(*value));
    fuzz::require(again.ok(), "the compact text of an accepted value parses");
    fuzz::require(*again == *value, "the compact text reads back as the same value");
    return 0;
}
