#pragma once
// UTF-8: checking, decoding with or without replacement, encoding, and conversion to and
// from UTF-16 and code points.
//
// Invalid input is replaced as the Encoding Standard's UTF-8 decoder does (and the URL
// Standard with it): each maximal subpart of a broken sequence becomes one U+FFFD, and the
// byte that broke it is read again.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hub::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    char32_t cp;
    std::size_t length;  // bytes taken from the input
};

// One scalar value at the front of `bytes`; nullopt for an empty input or a sequence that
// is not UTF-8 (overlong forms, surrogates, values beyond U+10FFFF, broken sequences).
std::optional<Decoded> decode_front(std::string_view bytes);

// As above, but a broken sequence at the front gives U+FFFD over its maximal subpart.
// `bytes` must not be empty.
Decoded decode_front_replacing(std::string_view bytes);

bool is_valid(std::string_view bytes);

// `bytes` with every maximal invalid subsequence replaced by U+FFFD.
std::string with_replacement(std::string_view bytes);

void append(std::string& out, char32_t cp);

// Code points, invalid input replaced.
std::u32string to_code_points(std::string_view bytes);
std::string from_code_points(std::u32string_view code_points);

// UTF-16 for the wide-character system calls. A system text may hold unpaired surrogates:
// they travel as their three-byte generalised form, which no UTF-8 check accepts, so a
// caller that needs valid Unicode still sees that the text is not; that form converts
// back to the same unit. Other invalid input is replaced.
std::u16string to_utf16(std::string_view bytes);
std::string from_utf16(std::u16string_view units);

}  // namespace hub::utf8
