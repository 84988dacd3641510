#pragma once
// The percent-encode sets of the URL Standard, percent-encoding and percent-decoding.

#include <string>
#include <string_view>

namespace hub::url::detail {

enum class EncodeSet {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
};

bool in_encode_set(char32_t cp, EncodeSet set);

// Appends `cp` as UTF-8, each byte written as "%XX" when `cp` is in `set`.
void append_percent_encoded(std::string& out, char32_t cp, EncodeSet set);

}  // namespace hub::url::detail
