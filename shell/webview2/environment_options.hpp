#pragma once
// The options the host hands the runtime's entry point: no extra browser arguments, the
// system's language, and the oldest runtime whose interfaces this host relies on.

#include "webview2/com_ptr.hpp"
#include "webview2/web_view_interfaces.hpp"

namespace hub::shell::webview {

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options();

}  // namespace hub::shell::webview
