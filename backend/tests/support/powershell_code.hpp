#pragma once
// Test helper: a static reading of PowerShell script text, enough to tell code from the text
// of strings and comments.

#include <string>
#include <string_view>

namespace hub::test_support {

// The script with the text of every string literal, here-string and comment replaced by blanks
// (line breaks and the quotes of ordinary strings stay), so that byte offsets still match the
// original. The code of a $( ) inside a double-quoted string stays, being code.
std::string powershell_code(std::string_view script);

}  // namespace hub::test_support
