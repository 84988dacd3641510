#pragma once
// Where the Edge web view runtime is: a fixed-version folder named by
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, else the installed runtime registered per machine,
// else the one registered per user.

#include <string>

#include "result/result.hpp"

namespace hub::shell::webview {

struct RuntimeLocation {
    std::wstring library;  // ...\EBWebView\x64\EmbeddedBrowserWebView.dll
    int runtime_type = 0;  // kInstalledRuntime or kFixedVersionRuntime
    std::string description;  // for messages: which runtime, where
};

// Fails with the message a user without the runtime needs: what is missing and where to get it.
Result<RuntimeLocation> find_runtime();

// What a user whose runtime does not start may do about it, for the end of an error message.
std::string runtime_download_hint();

}  // namespace hub::shell::webview
