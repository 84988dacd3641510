// The form in which the settings file and configs.json are written, and how settings
// documents are read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/pretty_json.hpp"
#include "engine/settings/settings_document.hpp"

namespace hub {
namespace {

// Parses and then pretty-prints. A failed print gives an empty string, so a row shows a mismatch
// instead of stopping the test.
std::string rewritten(const std::string& text) {
    auto out = pretty_json_text(parse_settings_document(text));
    EXPECT_TRUE(out.ok());
    return out.ok() ? *out : std::string();
}

// Keys are sorted at every depth and nested values indented by two spaces per level, while empty
// containers stay on one line. A repeated key keeps its last value but takes its sorted place, so
// "k" ends up after "j" holding "last".
TEST(SettingsForm, WritesSortedPrettyTextWithTheLastOfDuplicateKeys) {
    const struct {
        const char* input;
        const char* written;
    } cases[] = {
        {"{}", "{}"},
        {"[]", "[]"},
        {R"({"b":1,"a":{"d":[],"c":{}}})", "{\n  \"a\": {\n    \"c\": {},\n    \"d\": []\n  },\n  \"b\": 1\n}"},
        {R"({"k":1,"j":true,"k":"last"})", "{\n  \"j\": true,\n  \"k\": \"last\"\n}"},
        {R"([1,[null,{"x":false}]])", "[\n  1,\n  [\n    null,\n    {\n      \"x\": false\n    }\n  ]\n]"},
        // UTF-8 byte order: capitals before small letters, non-ASCII last.
        {R"({"é":1,"z":2,"Z":3,"a":4})", "{\n  \"Z\": 3,\n  \"a\": 4,\n  \"z\": 2,\n  \"é\": 1\n}"},
        // Needless escapes come back as the characters; control characters stay escaped.
        {R"(["\/\u00e9\"\\\b\f\n\r\t\u0001\u001f\u007f ü"])",
         "[\n  \"/é\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\x7f ü\"\n]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewritten(c.input), c.written) << c.input;
    }
}

// Integer text within the unsigned or signed 64-bit range is kept exactly. One step past either
// end becomes a double printed shortest. Any other number is a double printed shortest: an
// integral double shows ".0" up to 1e15 and switches to an exponent at 1e16, so "1e2" becomes
// "100.0". The integer "-0" becomes "0", while the double "-0.0" keeps its sign.
TEST(SettingsForm, KeepsIntegersAndWritesOtherNumbersShortest) {
    const struct {
        const char* input;
        const char* written;
    } cases[] = {
        {"1.50", "1.5"},
        {"1e2", "100.0"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551616", "1.8446744073709552e19"},
        {"-9223372036854775809", "-9.223372036854776e18"},
        {"0.1", "0.1"},
        {"123.456", "123.456"},
        {"1e15", "1000000000000000.0"},
        {"1e16", "1e16"},
        {"0.00001", "0.00001"},
        {"1.5e-7", "1.5e-7"},
        {"5e-324", "5e-324"},
        {"-0.0", "-0.0"},
        {"0.0", "0.0"},
        {"-0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewritten(std::string("[") + c.input + "]"), std::string("[\n  ") + c.written + "\n]") << c.input;
    }
}

// Random 64-bit patterns reach NaNs, infinities, subnormals and both signs. The fixed seed makes
// any failure repeat.
TEST(SettingsForm, ShortestNumberTextReadsBackAsTheSameValue) {
    std::mt19937_64 bits(20240611);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t pattern = bits();
        double value;
        static_assert(sizeof value == sizeof pattern);
        // memcpy turns the random bits into a double without breaking aliasing rules.
        std::memcpy(&value, &pattern, sizeof value);
        const auto text = shortest_number_text(value);
        // Non-finite values have no JSON text, so no text is returned.
        if (!std::isfinite(value)) {
            EXPECT_FALSE(text.has_value());
            continue;
        }
        ASSERT_TRUE(text.has_value());
        // strtod of the text must give back the very same double, which is the round-trip property
        // being tested.
        EXPECT_EQ(std::strtod(text->c_str(), nullptr), value) << *text;
        // Without an exponent, a decimal point with a digit after it is always there.
        if (text->find('e') == std::string::npos) {
            EXPECT_NE(text->find('.'), std::string::npos) << *text;
        }
    }
}

// Any text that fails to parse gives an empty object. That covers empty or blank text, truncation,
// trailing text, a byte-order mark, overflowing numbers and a broken literal such as "nul".
TEST(SettingsForm, TextsThatDoNotParseAreAnEmptyObject) {
    for (const char* text : {"", "  ", "{", "{} x", "\xEF\xBB\xBF{\"a\":1}", "[1e400]", "{\"a\":-1e999}", "nul"}) {
        EXPECT_EQ(parse_settings_document(text), json::Json::object()) << text;
    }
    // Whitespace around a valid document is allowed, and a top-level value that is not an object
    // is returned unchanged.
    EXPECT_EQ(parse_settings_document(" \r\n\t[1] \n"), json::Json::array({1}));
    EXPECT_EQ(parse_settings_document("\"s\""), json::Json("s"));
}

}  // namespace
}  // namespace hub
