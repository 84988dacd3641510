#pragma once

#include <windows.h>

#include <string>

namespace hub::shell::webview {

// "0x80070002 (The system cannot find the file specified. (os error 2))"; the system's
// text only for errors that carry a Windows error code.
std::string describe_hresult(HRESULT result);

}  // namespace hub::shell::webview
