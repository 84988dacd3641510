/*
 * Checks the hand-written JSON string escaper against the JSON library, and the UTF-8 validator
 * against the decoder, over one shared list of texts. library_literal gives the reference output.
 * tricky_texts gives the inputs: fixed samples, every lone control byte, and runs that put each
 * special byte, and a two-byte character, at every offset of a short text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json_text.hpp"
#include "text/utf8.hpp"
#include "engine/install/progress_line.hpp"

namespace hub {
namespace {

// What the JSON library writes for the text as a string value, invalid UTF-8 replaced.
std::string library_literal(const std::string& text) {
    // Indent -1 gives one line, and ensure_ascii false leaves non-ASCII bytes unescaped. The
    // replace handler substitutes invalid UTF-8 instead of throwing.
    return json::Json(text).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Texts that cross the escaper's eight-byte steps at every offset and every kind of byte it
// treats apart: controls, quotes, backslashes, DEL, non-ASCII and invalid UTF-8.
std::vector<std::string> tricky_texts() {
    std::vector<std::string> texts = {
        "",
        "a",
        "plain output text",
        "exactly8",
        "\"quoted\" and \\back\\slashed\\",
        "tab\there, cr\r, lf\n, bs\b, ff\f",
        "del \x7f stays",
        "line\u2028separator\u2029paragraph",
        "中文 Mirecastle 工具 \u3000[!] 注意",
        "emoji \xf0\x9f\x9a\x80 four bytes",
        "lone \xff byte",
        "cut at the end \xe4\xb8",
        "overlong \xc0\x80 nul",
        "surrogate \xed\xa0\x80 half",
        "beyond \xf4\x90\x80\x80 U+10FFFF",
        "continuation \x80 alone, then \"a quote\" and \x01",
        "invalid after escapes \t\"\\ then \xfe",
    };
    // A NUL cannot sit inside the literal, since the C string would end there, so it is appended
    // to the last text.
    texts.back().push_back('\0');
    for (int c = 0; c < 0x20; ++c) texts.push_back(std::string(1, static_cast<char>(c)));
    // Iterates over four bytes: quote, backslash, 0x1f and a lone 0xc3 lead byte with no
    // continuation. Seventeen positions reach past two eight-byte steps.
    for (const char special : std::string("\"\\\x1f\xc3")) {
        for (std::size_t at = 0; at < 17; ++at) {
            std::string text(17, 'x');
            text[at] = special;
            texts.push_back(text);
        }
    }
    // The pair moves from offset 0 to 16 of a 19-byte text, so at offset 7 its two bytes straddle
    // the first eight-byte boundary.
    for (std::size_t at = 0; at < 17; ++at) texts.push_back(std::string(at, 'x') + "\xc3\xa9" + std::string(16 - at, 'y'));
    return texts;
}

TEST(JsonQuote, WritesWhatTheLibraryWrites) {
    for (const auto& text : tricky_texts()) {
        EXPECT_EQ(json::quote(text), library_literal(text)) << library_literal(text);
        std::string appended = "[1,";
        // A non-empty prefix checks that appending leaves what is already there.
        json::append_quoted(appended, text);
        EXPECT_EQ(appended, "[1," + library_literal(text)) << library_literal(text);
    }
}

TEST(JsonQuote, ProgressLineJsonMatchesTheLibrary) {
    for (const auto& text : tricky_texts()) {
        json::OrderedJson expected;
        expected["level"] = "warn";
        expected["text"] = text;
        EXPECT_EQ(progress_line_json({ProgressLevel::warn, text}), json::compact(expected)) << library_literal(text);
    }
}

TEST(Utf8, ValidationAgreesWithTheDecoderAtEveryOffset) {
    for (const auto& text : tricky_texts()) {
        bool valid = true;
        for (std::string_view rest = text; !rest.empty() && valid;) {
            const auto d = utf8::decode_front(rest);
            valid = d.has_value();
            if (d) rest.remove_prefix(d->length);
        }
        EXPECT_EQ(utf8::is_valid(text), valid) << library_literal(text);
    }
}

}  // namespace
}  // namespace hub
