#include "plugins/link_opener.hpp"

#include "common/unicode.hpp"
#include "text/utf8.hpp"
#include "core/builtin_operations.hpp"

namespace hub::shell {

namespace {

// Clicks on a link with target "_blank" to a web, mail or telephone address go to the
// host's open operation.
constexpr std::string_view kClickScript = R"JS((function () {
  'use strict';
  var bridge = window.__MIRECASTLE_BRIDGE__;
  if (bridge === undefined) return;
  document.addEventListener('click', function (event) {
    var link = event.target instanceof Element ? event.target.closest('a') : null;
    if (link === null) return;
    var url = link.href;
    if (!url || link.target !== '_blank') return;
    if (!/^(https?:\/\/|mailto:|tel:)/.test(url)) return;
    event.preventDefault();
    bridge.invoke('shell:open', {url: url}).catch(function (error) { console.error(error); });
  });
})();
)JS";

}  // namespace

// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ with Unicode word characters comes down to:
// a known prefix, a word character, then a character that is not a line feed.
bool is_openable_link(std::string_view address) {
    std::string_view rest;
    bool known = false;
    for (const std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (address.substr(0, prefix.size()) == prefix) {
            rest = address.substr(prefix.size());
            known = true;
        }
    }
    if (!known) return false;
    const auto first = utf8::decode_front(rest);
    if (!first || !(first->cp == U'_' || unicode::is_letter_or_digit(first->cp))) return false;
    rest.remove_prefix(first->length);
    return !rest.empty() && rest.front() != '\n';
}

Status LinkOpenerPlugin::initialise(HostApp&, PluginRegistrar& registrar) {
    registrar.add_page_script(std::string(kClickScript));
    registrar.add_operation("shell:open", [launch = launch_](HostCall& call) {
        auto url = read_text_argument(call, "url");
        if (url && !is_openable_link(*url)) url = fail("refused to open " + json::quote(*url) + ": not a web, mail or telephone link");
        if (!url) return call.responder.reject(url.error());
        launch(*url, std::move(call.responder));
    });
    return {};
}

}  // namespace hub::shell
