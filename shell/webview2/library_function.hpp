#pragma once

#include <windows.h>

#include <cstring>

namespace hub::shell::webview {

// A function a library exports by name, as the type it has; null when it has none. Copied
// bit for bit: a cast between function types would draw a warning for every call site.
template <typename Function>
Function library_function(HMODULE library, const char* name) {
    const FARPROC found = library ? ::GetProcAddress(library, name) : nullptr;
    static_assert(sizeof(Function) == sizeof(found));
    Function function = nullptr;
    std::memcpy(&function, &found, sizeof function);
    return function;
}

}  // namespace hub::shell::webview
