#pragma once
// Windows only: UTF-8 ↔ UTF-16 for the wide-character system calls, as text/utf8.hpp
// converts: an unpaired surrogate of a system text comes out as its three-byte generalised
// form, which no UTF-8 check accepts, so callers that need valid Unicode still see that the
// text is not.

#include <string>
#include <string_view>

namespace hub::platform {

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace hub::platform
