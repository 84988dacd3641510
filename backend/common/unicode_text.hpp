#pragma once
// Small Unicode helpers on UTF-8 text: validation, White_Space trimming, letters and digits.

#include <optional>
#include <string_view>

namespace hub::text {

bool is_valid_utf8(std::string_view bytes);

// The Unicode White_Space property.
bool is_white_space(char32_t cp);

// Unicode letters (L*) and numbers (N*), ASCII included.
bool is_letter_or_digit(char32_t cp);

// Decodes one scalar value at the front of `bytes`; nullopt for an invalid sequence.
struct Decoded {
    char32_t cp;
    std::size_t length;
};
std::optional<Decoded> decode_front(std::string_view bytes);

// Removes White_Space characters from the start, the end, or both ends of valid UTF-8.
std::string_view trim_start(std::string_view utf8);
std::string_view trim_end(std::string_view utf8);
std::string_view trim(std::string_view utf8);

}  // namespace hub::text
