/*
 * Locates the WebView2 runtime's library. A folder named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER is
 * used first and must hold the library; otherwise the per-machine, then the per-user registration
 * is tried. A registration counts only when it gives a version runtime_version_usable accepts, a
 * non-empty folder, and a library file that exists below that folder. Each result carries the
 * library path, its kind and a description for messages.
 */
#include "webview2/runtime_location.hpp"

#include <windows.h>

#include <optional>
#include <vector>

#include "webview2/owned_handles.hpp"
#include "webview2/runtime_version.hpp"
#include "webview2/web_view_interfaces.hpp"
#include "platform/wide_text.hpp"

namespace hub::shell::webview {

namespace {

constexpr char kDownloadPage[] = "https://developer.microsoft.com/microsoft-edge/webview2/";

// The stable channel's registration, and the runtime's library below its folder.
constexpr wchar_t kClientState[] = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClients[] = L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kLibraryBelowFolder[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// A REG_SZ value; the per-machine key is the 32-bit view's (WOW6432Node), as the runtime's
// installer writes it. The flag does nothing to HKEY_CURRENT_USER\Software.
std::optional<std::wstring> registry_text(HKEY root, const wchar_t* key_path, const wchar_t* name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, key_path, 0, KEY_READ | KEY_WOW64_32KEY, &raw) != ERROR_SUCCESS) return std::nullopt;
    const UniqueRegistryKey key(raw);
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query asks only for the type and byte size, so a non-string value is refused
    // before any buffer is made.
    if (::RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    // One wchar_t more than the stored size, zero-filled, so the text ends in NUL even when the
    // stored value has none. For example, 10 bytes give 6 slots.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer.data());  // up to the first NUL, stored or not
}

// A directory of that name does not count as the library.
bool is_file(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<RuntimeLocation> registered_runtime(HKEY root, const char* whose) {
    const auto version = registry_text(root, kClients, L"pv");
    const auto folder = registry_text(root, kClientState, L"EBWebView");
    // The version and a non-empty folder are both needed before the library path is built.
    if (!version || !folder || folder->empty()) return std::nullopt;
    const std::string version_text = platform::utf8_from_wide(*version);
    if (!runtime_version_usable(version_text)) return std::nullopt;
    RuntimeLocation location{*folder + kLibraryBelowFolder, kInstalledRuntime,
                             "Microsoft Edge WebView2 Runtime " + version_text + " (" + whose + ", " +
                                 platform::utf8_from_wide(*folder) + ")"};
    if (!is_file(location.library)) return std::nullopt;
    return location;
}

std::optional<std::wstring> environment_text(const wchar_t* name) {
    // Called with no buffer, GetEnvironmentVariableW returns the size including the terminating
    // NUL, or 0 when the variable is unset.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> buffer(size);
    const DWORD length = ::GetEnvironmentVariableW(name, buffer.data(), size);
    // On success the second call returns the length without the NUL. For example, a five-character
    // value asks for 6 and returns 5, so a result not below size means the value changed in
    // between.
    if (length == 0 || length >= size) return std::nullopt;
    return std::wstring(buffer.data(), length);
}

}  // namespace

std::string runtime_download_hint() {
    return std::string("Microsoft's download page for the Microsoft Edge WebView2 Runtime: ") + kDownloadPage;
}

Result<RuntimeLocation> find_runtime() {
    // When the variable is set, a missing library is an error rather than a reason to fall back to
    // the registry.
    if (const auto fixed = environment_text(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER")) {
        RuntimeLocation location{*fixed + kLibraryBelowFolder, kFixedVersionRuntime,
                                 "the fixed-version Microsoft Edge WebView2 Runtime in " + platform::utf8_from_wide(*fixed) +
                                     " (WEBVIEW2_BROWSER_EXECUTABLE_FOLDER)"};
        if (is_file(location.library)) return location;
        return fail("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names no Microsoft Edge WebView2 Runtime: " +
                    platform::utf8_from_wide(location.library) + " is missing.");
    }
    // A per-machine registration is preferred over a per-user one.
    if (auto machine = registered_runtime(HKEY_LOCAL_MACHINE, "per machine")) return *machine;
    if (auto user = registered_runtime(HKEY_CURRENT_USER, "per user")) return *user;
    return fail(std::string("找不到 Microsoft Edge WebView2 Runtime。Mirecastle 工具 Hub 用它显示界面，请从微软的下载页面安装后再启动：\n") +
                kDownloadPage +
                "\n\nMicrosoft Edge WebView2 Runtime is not installed on this computer. Mirecastle Hub needs it to show "
                "its window: install it from Microsoft's download page (above), then start Mirecastle Hub again.");
}

}  // namespace hub::shell::webview
