/*
 * Loads the runtime library that find_runtime locates, resolves its exported entry point, and
 * starts a web view environment through it; it also builds the folder for the user's data. load
 * must succeed before create_environment can be called. Failures in load return to the caller with
 * a download hint, while create_environment's failures end the program.
 */
#include "webview2/web_view_runtime.hpp"

#include <shlobj.h>

#include "base/fatal.hpp"
#include "platform/os_error.hpp"
#include "webview2/com_object.hpp"
#include "webview2/environment_options.hpp"
#include "webview2/hresult_text.hpp"
#include "webview2/library_function.hpp"
#include "platform/wide_text.hpp"

namespace hub::shell::webview {

Result<WebViewRuntime> WebViewRuntime::load() {
    auto location = find_runtime();
    if (!location) return location.failure();
    // With an absolute path, LOAD_WITH_ALTERED_SEARCH_PATH makes Windows look for the library's
    // own dependencies in its folder rather than in the program's.
    UniqueModule library(::LoadLibraryExW(location->library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library) {
        return fail("cannot load " + location->description + ": " + platform::describe_last_os_error() + ". " +
                    runtime_download_hint());
    }
    auto entry = library_function<CreateEnvironmentEntry>(library.get(), kEntryPointName);
    if (!entry) {
        return fail(location->description + " has no entry point " + kEntryPointName + ". " + runtime_download_hint());
    }
    return WebViewRuntime(std::move(*location), std::move(library), entry);
}

void WebViewRuntime::create_environment(const std::wstring& user_data_folder, EnvironmentReady ready) const {
    // Copied so the handler, which runs later from the message loop, holds the runtime's name by
    // itself.
    const std::string runtime = location_.description;
    auto completed = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [runtime, ready = std::move(ready)](HRESULT error, ICoreWebView2Environment* environment) {
            if (FAILED(error) || !environment) {
                fatal("the web view environment could not be created by " + runtime + ": " + describe_hresult(error) + ". " +
                      runtime_download_hint());
            }
            ready(ComPtr<ICoreWebView2Environment>::retain(environment));
            return S_OK;
        });
    const auto options = make_environment_options();
    const HRESULT started =
        entry_(true, location_.runtime_type, user_data_folder.c_str(), options.get(), completed.get());
    if (FAILED(started)) {
        fatal("the web view environment could not be started by " + runtime + ": " + describe_hresult(started) + ". " +
              runtime_download_hint());
    }
}

Result<std::wstring> user_data_folder(const std::string& identifier) {
    PWSTR raw = nullptr;
    const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw);
    // Copied before raw is freed; raw is freed after a failed lookup too, and CoTaskMemFree
    // accepts null.
    std::wstring folder = SUCCEEDED(found) && raw ? raw : L"";
    ::CoTaskMemFree(raw);
    if (FAILED(found)) return fail("no local application-data folder: " + describe_hresult(found));
    return folder + L"\\" + platform::wide_from_utf8(identifier);
}

}  // namespace hub::shell::webview
