#pragma once
// Opens web, mail and telephone links that the page would open in a new window with the
// system's handler, instead of navigating the web view.

#include <string_view>

#include "host/plugin.hpp"

namespace hub::shell {

// The addresses the open operation accepts: mailto:, tel:, http:// or https:// followed
// by a word character and at least one more character.
bool is_openable_link(std::string_view address);

class LinkOpenerPlugin final : public Plugin {
public:
    std::string_view name() const override { return "link-opener"; }
    Status initialise(HostApp& app, PluginRegistrar& registrar) override;
};

}  // namespace hub::shell
