/*
 * Finds deep links in launch arguments and keeps the current one. A start-up launch must be
 * exactly the program path plus one URL of a configured scheme. A later launch's link is the last
 * argument that parses to such a URL within kMaxLaterLinkBytes. Each link found is stored before
 * the event is emitted, and the "deep-link:get_current" operation returns the stored link.
 */
#include "plugins/deep_link.hpp"

#include <algorithm>

#include "core/host_app.hpp"
#include "url/url.hpp"

namespace hub::shell {

namespace {

// `text` as the URL parser writes it, when it is a URL of one of `schemes`.
std::optional<std::string> link_of_scheme(const std::string& text, const std::vector<std::string>& schemes) {
    auto url = url::parse(text);
    // Text that does not parse as a URL is never a link.
    if (!url) return std::nullopt;
    if (std::find(schemes.begin(), schemes.end(), url->scheme) == schemes.end()) return std::nullopt;
    return url->href();
}

}  // namespace

std::optional<std::string> launch_link(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& schemes) {
    if (arguments.size() != 2) return std::nullopt;
    return link_of_scheme(arguments[1], schemes);
}

std::optional<std::size_t> later_launch_link_position(const std::vector<std::string>& arguments,
                                                      const std::vector<std::string>& schemes) {
    // The scan runs from the last argument to the first, so the last matching argument wins.
    // Over-long text is skipped before any parsing.
    for (std::size_t i = arguments.size(); i-- > 0;) {
        if (arguments[i].size() > kMaxLaterLinkBytes) continue;
        // The length is checked a second time on the parser's output, because the written form can
        // be longer than the typed text.
        if (auto link = link_of_scheme(arguments[i], schemes); link && link->size() <= kMaxLaterLinkBytes) return i;
    }
    return std::nullopt;
}

Status DeepLinkPlugin::initialise(HostApp& app, PluginRegistrar& registrar) {
    if (auto link = launch_link(app.arguments(), app.context().config.deep_link_schemes)) publish(app, std::move(*link));
    registrar.add_operation("deep-link:get_current", [this](HostCall& call) {
        // With no link the answer is null; otherwise it is a one-element array.
        if (!current_) return call.responder.resolve(json::Json(nullptr));
        call.responder.resolve(json::Json::array({*current_}));
    });
    return {};
}

void DeepLinkPlugin::take_later_launch(HostApp& app, const std::vector<std::string>& arguments) {
    const auto& schemes = app.context().config.deep_link_schemes;
    if (auto position = later_launch_link_position(arguments, schemes)) {
        // The position was found by this same check, so parsing that argument again always yields
        // a link.
        publish(app, *link_of_scheme(arguments[*position], schemes));
    }
}

void DeepLinkPlugin::publish(HostApp& app, std::string link) {
    // The link is stored before the emit, so a page that misses the event still gets it through
    // the current-link query.
    current_ = link;
    // Nobody may listen yet; the page asks for the current link once it does.
    [[maybe_unused]] auto published = app.events().emit(kDeepLinkEvent, json::compact(json::Json::array({link})));
}

}  // namespace hub::shell
