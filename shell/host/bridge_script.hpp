#pragma once
// The page side of the bridge: window.__MIRECASTLE_BRIDGE__ (docs/host-bridge.md).

#include <string>
#include <string_view>

namespace hub::shell {

// The script message handler that carries invoke calls, with a reply per call.
inline constexpr std::string_view kInvokeHandlerName = "mirecastleInvoke";

// The bridge script; every call it sends carries `token`, which only pages that got
// this script know.
std::string bridge_script(std::string_view token);

}  // namespace hub::shell
