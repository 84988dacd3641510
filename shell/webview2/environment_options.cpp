/*
 * Implements the options object handed to the runtime's environment creation as a plain COM object
 * holding four values. Strings are kept as std::wstring. Getters give the runtime a fresh
 * CoTaskMemAlloc copy that it frees, and setters treat null as empty. The target version starts at
 * kOldestRuntimeVersion; the others stay empty or FALSE until set.
 */
#include "webview2/environment_options.hpp"

#include <string>

#include "webview2/com_object.hpp"
#include "webview2/runtime_version.hpp"

namespace hub::shell::webview {

namespace {

// An out string the runtime frees with CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    // The size counts the terminator: "abc" needs (3 + 1) * 2 = 8 bytes with Windows' 2-byte
    // wchar_t.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    // Copies the characters and the trailing null in one pass.
    std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
    return S_OK;
}

HRESULT copy_in(LPCWSTR text, std::wstring& into) {
    into = text ? text : L"";
    return S_OK;
}

class EnvironmentOptions final : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return copy_out(arguments_, value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return copy_in(value, arguments_); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return copy_in(value, language_); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return copy_out(target_version_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return copy_in(value, target_version_);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = single_sign_on_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        single_sign_on_ = allow;
        return S_OK;
    }

private:
    std::wstring arguments_;
    std::wstring language_;
    // Built from the string_view's range, so the constant needs no null terminator.
    std::wstring target_version_{kOldestRuntimeVersion.begin(), kOldestRuntimeVersion.end()};
    BOOL single_sign_on_ = FALSE;
};

}  // namespace

// The returned pointer holds the object's first reference, and the Release that brings the count
// to zero deletes it.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options() { return EnvironmentOptions::make(); }

}  // namespace hub::shell::webview
