#pragma once
// The runtime's library, loaded once, and the start of its environment.

#include <functional>
#include <string>

#include "result/result.hpp"
#include "webview2/com_ptr.hpp"
#include "webview2/owned_handles.hpp"
#include "webview2/runtime_location.hpp"
#include "webview2/web_view_interfaces.hpp"

namespace hub::shell::webview {

class WebViewRuntime {
public:
    using EnvironmentReady = std::function<void(ComPtr<ICoreWebView2Environment>)>;

    // Finds the runtime and loads its library; fails with a message for the user.
    static Result<WebViewRuntime> load();

    // Main thread, which has COM as a single-threaded apartment. The environment arrives
    // later from this thread's message loop; a runtime that cannot make one is fatal.
    void create_environment(const std::wstring& user_data_folder, EnvironmentReady ready) const;

    const std::string& description() const { return location_.description; }

private:
    WebViewRuntime(RuntimeLocation location, UniqueModule library, CreateEnvironmentEntry entry)
        : location_(std::move(location)), library_(std::move(library)), entry_(entry) {}

    RuntimeLocation location_;
    UniqueModule library_;
    CreateEnvironmentEntry entry_;
};

// "<the user's local application-data folder>\<identifier>": the web view's data, local
// storage included, kept between runs.
Result<std::wstring> user_data_folder(const std::string& identifier);

}  // namespace hub::shell::webview
