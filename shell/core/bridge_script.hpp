#pragma once
// The page side of the bridge: window.__MIRECASTLE_BRIDGE__ (docs/host-bridge.md).

#include <string>
#include <string_view>

namespace hub::shell {

// The bridge script. `channel` is a script expression for the web engine's message
// channel of the page: an object whose postMessage(text) sends one invoke message and
// returns a promise of the reply text. Every call carries `token`, which only pages that
// got this script know.
std::string bridge_script(std::string_view channel, std::string_view token);

// A script that hands one event batch of the event hub to the bridge's deliver.
std::string deliver_script(std::string_view batch_json);

}  // namespace hub::shell
