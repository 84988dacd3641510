#pragma once
// The web context every window shares: the per-user data folders, the local origin and,
// when asked for, WebKit's automation.

#include <webkit2/webkit2.h>

#include <functional>

#include "context/app_context.hpp"
#include "webkitgtk/gobject_ptr.hpp"

namespace hub::shell {

// The web view keeps its data, local storage included, in folders named by the
// application identifier under the user's data and cache directories.
GObjectPtr<WebKitWebContext> make_web_context(const AppContext& context);

// Lets WebKitWebDriver drive the program: a session reports the program's name and
// version and drives the view that `view_to_drive` gives (the window already open).
// The context must outlive the program; `view_to_drive` is kept for as long.
void allow_automation(WebKitWebContext* web_context, const AppIdentity& identity,
                      std::function<WebKitWebView*()> view_to_drive);

}  // namespace hub::shell
