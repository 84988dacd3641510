#pragma once
// Opens web, mail and telephone links that the page would open in a new window with the
// system's handler, instead of navigating the web view.

#include <functional>
#include <string>
#include <string_view>

#include "core/plugin.hpp"

namespace hub::shell {

// The addresses the open operation accepts: mailto:, tel:, http:// or https:// followed
// by a word character and at least one more character.
bool is_openable_link(std::string_view address);

// Opens an accepted link with the system's handler and answers the call.
using LinkLauncher = std::function<void(const std::string& url, Responder responder)>;

class LinkOpenerPlugin final : public Plugin {
public:
    explicit LinkOpenerPlugin(LinkLauncher launch) : launch_(std::move(launch)) {}
    std::string_view name() const override { return "link-opener"; }
    Status initialise(HostApp& app, PluginRegistrar& registrar) override;

private:
    LinkLauncher launch_;
};

}  // namespace hub::shell
