#include "plugins/deep_link.hpp"

#include <algorithm>

#include "host/host_app.hpp"
#include "url/url.hpp"

namespace hub::shell {

std::optional<std::string> launch_link(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& schemes) {
    if (arguments.size() != 2) return std::nullopt;
    auto url = url::parse(arguments[1]);
    if (!url) return std::nullopt;
    if (std::find(schemes.begin(), schemes.end(), url->scheme) == schemes.end()) return std::nullopt;
    return url->href();
}

Status DeepLinkPlugin::initialise(HostApp& app, PluginRegistrar& registrar) {
    if (auto link = launch_link(app.arguments(), app.context().config.deep_link_schemes)) publish(app, std::move(*link));
    registrar.add_operation("deep-link:get_current", [this](HostCall& call) {
        if (!current_) return call.responder.resolve(json::Json(nullptr));
        call.responder.resolve(json::Json::array({*current_}));
    });
    return {};
}

void DeepLinkPlugin::take_later_launch(HostApp& app, const std::vector<std::string>& arguments) {
    if (auto link = launch_link(arguments, app.context().config.deep_link_schemes)) publish(app, std::move(*link));
}

void DeepLinkPlugin::publish(HostApp& app, std::string link) {
    current_ = link;
    // Nobody may listen yet; the page asks for the current link once it does.
    [[maybe_unused]] auto published = app.events().emit(kDeepLinkEvent, json::compact(json::Json::array({link})));
}

}  // namespace hub::shell
