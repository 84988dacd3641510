#include "platform/url_scheme_registration.hpp"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/extended_length_path.hpp"
#include "platform/wide_text.hpp"

namespace hub::platform {

namespace {

Status status_of(LSTATUS status) {
    if (status != ERROR_SUCCESS) return os_failure(static_cast<int>(status));
    return {};
}

// A registry key of this process, closed when it is dropped.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() {
        if (key_) ::RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

Status create_key(HKEY parent, const std::wstring& path, RegistryKey& key) {
    return status_of(::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                       nullptr, key.out(), nullptr));
}

// A string value; the size counts the closing NUL, so an empty text is the NUL alone.
Status set_text(const RegistryKey& key, const wchar_t* name, const std::wstring& text) {
    return status_of(::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
}

// The running executable's full path, however long.
Result<std::wstring> program_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return last_os_failure();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The prefix-free form where it names the same file.
std::wstring registered_path(const std::wstring& path) {
    const std::u16string stripped =
        strip_extended_length_prefix(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
    return std::wstring(stripped.begin(), stripped.end());
}

}  // namespace

// Keys close in reverse order of opening (command, icon, main) as the objects go; the first
// failure stops the writes.
Status register_url_scheme_handler(const UrlSchemeHandler& handler) {
    const std::wstring key_path = L"Software\\Classes\\" + wide_from_utf8(handler.scheme);
    const auto found = program_path();
    if (!found) return found.failure();
    const std::wstring program = registered_path(*found);

    RegistryKey main_key;
    HUB_TRY(create_key(HKEY_CURRENT_USER, key_path, main_key));
    HUB_TRY(set_text(main_key, nullptr, L"URL:" + wide_from_utf8(handler.identifier) + L" protocol"));
    HUB_TRY(set_text(main_key, L"URL Protocol", L""));
    RegistryKey icon_key;
    HUB_TRY(create_key(HKEY_CURRENT_USER, key_path + L"\\DefaultIcon", icon_key));
    HUB_TRY(set_text(icon_key, nullptr, program + L",0"));
    RegistryKey command_key;
    HUB_TRY(create_key(HKEY_CURRENT_USER, key_path + L"\\shell\\open\\command", command_key));
    return set_text(command_key, nullptr, L"\"" + program + L"\" \"%1\"");
}

}  // namespace hub::platform
