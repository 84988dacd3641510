#include "common/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "common/byte_words.hpp"

namespace hub::text {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kLetterDigitRanges[] = {
#include "common/letter_digit_table.inc"
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Eight bytes at a time, the last word overlapping the one before it; false below 8 bytes.
bool is_ascii(std::string_view bytes) {
    if (bytes.size() < 8) return false;
    const char* const last = bytes.data() + bytes.size() - 8;
    for (const char* p = bytes.data(); p < last; p += 8) {
        if (words::any_high_bit(words::load(p))) return false;
    }
    return !words::any_high_bit(words::load(last));
}

}  // namespace

std::optional<Decoded> decode_front(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) return Decoded{b0, 1};

    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { length = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { length = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { length = 4; cp = b0 & 0x07; min = 0x10000; }
    else return std::nullopt;

    if (bytes.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!is_continuation(b)) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return Decoded{cp, length};
}

bool is_valid_utf8(std::string_view bytes) {
    if (is_ascii(bytes)) return true;
    while (!bytes.empty()) {
        // Fast paths over ASCII: eight bytes at a time, then one.
        if (bytes.size() >= 8 && !words::any_high_bit(words::load(bytes.data()))) {
            bytes.remove_prefix(8);
            continue;
        }
        if (static_cast<unsigned char>(bytes[0]) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        const auto d = decode_front(bytes);
        if (!d) return false;
        bytes.remove_prefix(d->length);
    }
    return true;
}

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
        const auto d = decode_front(utf8);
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
        const auto d = decode_front(utf8.substr(start));
        if (!d || start + d->length != utf8.size() || !is_white_space(d->cp)) break;
        utf8.remove_suffix(d->length);
    }
    return utf8;
}

std::string_view trim(std::string_view utf8) { return trim_end(trim_start(utf8)); }

}  // namespace hub::text
