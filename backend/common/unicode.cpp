#include "common/unicode.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace hub::unicode {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kLetterDigitRanges[] = {
#include "common/letter_digit_table.inc"
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool is_white_space(char32_t cp) {
    switch (cp) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

bool is_letter_or_digit(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    }
    const auto it = std::upper_bound(std::begin(kLetterDigitRanges), std::end(kLetterDigitRanges), cp,
                                     [](char32_t value, const Range& r) { return value < r.first; });
    return it != std::begin(kLetterDigitRanges) && cp <= std::prev(it)->last;
}

std::string_view trim_start(std::string_view utf8) {
    while (!utf8.empty()) {
        const auto b = static_cast<unsigned char>(utf8[0]);
        if (b < 0x80) {
            if (!is_white_space(b)) break;
            utf8.remove_prefix(1);
            continue;
        }
        const auto d = utf8::decode_front(utf8);
        if (!d || !is_white_space(d->cp)) break;
        utf8.remove_prefix(d->length);
    }
    return utf8;
}

std::string_view trim_end(std::string_view utf8) {
    while (!utf8.empty()) {
        // Step back to the start of the last scalar value.
        std::size_t start = utf8.size() - 1;
        while (start > 0 && is_continuation(static_cast<unsigned char>(utf8[start]))) --start;
        const auto d = utf8::decode_front(utf8.substr(start));
        if (!d || start + d->length != utf8.size() || !is_white_space(d->cp)) break;
        utf8.remove_suffix(d->length);
    }
    return utf8;
}

std::string_view trim(std::string_view utf8) { return trim_end(trim_start(utf8)); }

}  // namespace hub::unicode
