#pragma once
// Small Unicode helpers on UTF-8 text: White_Space trimming, letters and digits. Decoding
// itself is text/utf8.hpp's.

#include <string_view>

namespace hub::unicode {

// The Unicode White_Space property.
bool is_white_space(char32_t cp);

// Unicode letters (L*) and numbers (N*), ASCII included.
bool is_letter_or_digit(char32_t cp);

// Removes White_Space characters from the start, the end, or both ends of valid UTF-8.
std::string_view trim_start(std::string_view utf8);
std::string_view trim_end(std::string_view utf8);
std::string_view trim(std::string_view utf8);

}  // namespace hub::unicode
