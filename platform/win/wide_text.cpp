/*
 * Converts between UTF-8 and Windows wide strings through the utf8 UTF-16 routines, copying unit
 * by unit; the static_assert makes that copy lossless.
 */
#include "platform/wide_text.hpp"

#include "text/utf8.hpp"

namespace hub::platform {

// wchar_t is a UTF-16 unit on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring wide_from_utf8(std::string_view text) {
    const std::u16string units = utf8::to_utf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string utf8_from_wide(std::wstring_view text) {
    const std::u16string units(text.begin(), text.end());
    return utf8::from_utf16(units);
}

}  // namespace hub::platform
