/*
 * Converts between UTF-8 bytes and code points for the URL code. Decoding relies on
 * text::decode_front and puts U+FFFD in place of any byte it cannot decode. Encoding writes each
 * code point as one to four bytes, chosen by its range.
 */
#include "url/code_points.hpp"

#include "common/unicode_text.hpp"

namespace hub::url::detail {

std::u32string decode_utf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto decoded = text::decode_front(bytes);
        if (decoded) {
            out.push_back(decoded->cp);
            bytes.remove_prefix(decoded->length);
        } else {
            // Only one byte is skipped, so decoding resumes at the very next byte. A run of
            // several bad bytes can therefore give several replacements.
            out.push_back(0xFFFD);
            bytes.remove_prefix(1);
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // For example, U+20AC gives 0xE0|0x2 = E2, then 0x80|0x02 = 82, then 0x80|0x2C = AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode_utf8(std::u32string_view code_points) {
    std::string out;
    // This reserves one byte per code point, which is the least that is needed; wider code points
    // just grow the string.
    out.reserve(code_points.size());
    for (const char32_t cp : code_points) append_utf8(out, cp);
    return out;
}

}  // namespace hub::url::detail
