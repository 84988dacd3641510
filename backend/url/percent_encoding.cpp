/*
 * Classifies code points against nested percent-encode sets, percent-encodes one code point into a
 * string, and decodes "%XX" escapes back to bytes. The query set builds on the C0 set, the path
 * set on the query set, and the userinfo set on the path set, so each set includes everything its
 * base set encodes. in_encode_set is the one test that append_percent_encoded relies on.
 */
#include "url/percent_encoding.hpp"

#include "url/code_points.hpp"
#include "url/url.hpp"

namespace hub::url::detail {

namespace {

bool in_c0_control_set(char32_t cp) { return cp <= 0x1F || cp > 0x7E; }

bool in_query_set(char32_t cp) {
    return in_c0_control_set(cp) || cp == ' ' || cp == '"' || cp == '#' || cp == '<' || cp == '>';
}

bool in_path_set(char32_t cp) {
    return in_query_set(cp) || cp == '?' || cp == '^' || cp == '`' || cp == '{' || cp == '}';
}

}  // namespace

bool in_encode_set(char32_t cp, EncodeSet set) {
    switch (set) {
        case EncodeSet::c0_control:
            return in_c0_control_set(cp);
        case EncodeSet::fragment:
            return in_c0_control_set(cp) || cp == ' ' || cp == '"' || cp == '<' || cp == '>' || cp == '`';
        case EncodeSet::query:
            return in_query_set(cp);
        case EncodeSet::special_query:
            return in_query_set(cp) || cp == '\'';
        case EncodeSet::path:
            return in_path_set(cp);
        case EncodeSet::userinfo:
            // The range '[' to '^' covers '[', '\\', ']' and '^'.
            return in_path_set(cp) || cp == '/' || cp == ':' || cp == ';' || cp == '=' || cp == '@' ||
                   (cp >= '[' && cp <= '^') || cp == '|';
    }
    // Reached only for a value outside the listed enumerators, which is then encoded.
    return true;
}

void append_percent_encoded(std::string& out, char32_t cp, EncodeSet set) {
    if (!in_encode_set(cp, set)) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string bytes;
    // For example, U+00E9 becomes the UTF-8 bytes C3 A9, written out as "%C3%A9".
    utf8::append(bytes, cp);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        out.push_back('%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
}

}  // namespace hub::url::detail

namespace hub::url {

std::string percent_decode(std::string_view text) {
    const auto hex_at = [&](std::size_t i) {
        return i < text.size() && detail::is_ascii_hex_digit(static_cast<unsigned char>(text[i]));
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist, so "%4" at the end of the text or "%zz" are copied unchanged.
        if (text[i] == '%' && hex_at(i + 1) && hex_at(i + 2)) {
            const int high = detail::hex_value(static_cast<unsigned char>(text[i + 1]));
            const int low = detail::hex_value(static_cast<unsigned char>(text[i + 2]));
            // For example, "%C3" gives 12 * 16 + 3 = 195.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace hub::url
