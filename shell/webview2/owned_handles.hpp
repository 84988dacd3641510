#pragma once
// Owners for the system handles of the engine: each released exactly once, when dropped.

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace hub::shell::webview {

struct ModuleFree {
    void operator()(HMODULE module) const { ::FreeLibrary(module); }
};
struct RegistryKeyClose {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
struct IconDestroy {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
struct GdiObjectDelete {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree>;
using UniqueRegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyClose>;
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroy>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDelete>;

// A string the runtime allocated for us: pass out() to the call, then read text().
class CoTaskText {
public:
    CoTaskText() = default;
    CoTaskText(const CoTaskText&) = delete;
    CoTaskText& operator=(const CoTaskText&) = delete;
    ~CoTaskText() { ::CoTaskMemFree(text_); }

    LPWSTR* out() {
        ::CoTaskMemFree(std::exchange(text_, nullptr));
        return &text_;
    }
    std::wstring text() const { return text_ ? std::wstring(text_) : std::wstring(); }

private:
    LPWSTR text_ = nullptr;
};

}  // namespace hub::shell::webview
