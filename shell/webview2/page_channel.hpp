#pragma once
// The page's message channel over the Edge web view's web messages. The page posts
// "<id> <invoke message>" with window.chrome.webview.postMessage; the host answers with a
// web message "<id> <reply>", which the channel hands to the promise of that id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hub::shell::webview {

// The channel as the bridge script reaches it: an object whose postMessage(text) returns a
// promise of the reply text.
std::string channel_expression();

struct ChannelMessage {
    std::uint64_t id;
    std::string_view text;
};

// A message the channel posted, or nothing for a text not of its form.
std::optional<ChannelMessage> read_channel_message(std::string_view message);

// The web message that answers message `id`.
std::string channel_reply(std::uint64_t id, std::string_view reply);

// `source` run only in the top frame of pages of the local origin: the runtime adds
// document-created scripts to every document, frames and other origins included.
std::string local_top_frame_script(std::string_view source);

}  // namespace hub::shell::webview
