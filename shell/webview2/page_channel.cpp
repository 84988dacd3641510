/*
 * Implements both ends of the page channel. kChannel is a script expression that numbers each page
 * message, keeps its resolver in a map, and resolves it when a web message with the same number
 * comes back. read_channel_message and channel_reply parse and build the same "<id> <text>" form
 * on the host side. local_top_frame_script wraps injected source in a guard on the top frame and
 * the local origin.
 */
#include "webview2/page_channel.hpp"

#include <charconv>

#include "common/json_text.hpp"
#include "webview2/local_origin.hpp"

namespace hub::shell::webview {

namespace {

constexpr std::string_view kChannel = R"JS((function () {
  var webview = window.chrome && window.chrome.webview;
  var pending = new Map();
  var nextId = 1;
  if (webview) {
    webview.addEventListener('message', function (event) {
      var text = event.data;
      if (typeof text !== 'string') return;
      var space = text.indexOf(' ');
      var id = Number(text.slice(0, space));
      var resolve = pending.get(id);
      if (resolve === undefined) return;
      pending.delete(id);
      resolve(text.slice(space + 1));
    });
  }
  return {
    postMessage: function (text) {
      if (!webview) return Promise.reject('the host channel is missing');
      return new Promise(function (resolve) {
        var id = nextId++;
        pending.set(id, resolve);
        webview.postMessage(id + ' ' + text);
      });
    }
  };
})())JS";

}  // namespace

std::string channel_expression() { return std::string(kChannel); }

std::optional<ChannelMessage> read_channel_message(std::string_view message) {
    const auto space = message.find(' ');
    // With no space, or a leading one, the text is not a channel message. Example: "7 {...}" gives
    // id 7 and text "{...}", while "x7 a" fails because from_chars must consume every byte before
    // the space.
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    std::uint64_t id = 0;
    const char* end = message.data() + space;
    const auto [stop, error] = std::from_chars(message.data(), end, id);
    if (error != std::errc() || stop != end) return std::nullopt;
    return ChannelMessage{id, message.substr(space + 1)};
}

std::string channel_reply(std::uint64_t id, std::string_view reply) {
    std::string text = std::to_string(id);
    text += ' ';
    text += reply;
    return text;
}

std::string local_top_frame_script(std::string_view source) {
    std::string script = "if (window === window.top && location.origin === " + json::quote(local_origin()) + ") {\n";
    script += source;
    script += "\n}\n";
    return script;
}

}  // namespace hub::shell::webview
