/*
 * Connects the page's invoke channel to the host: the bridge script reaches the handler through
 * the expression built here, each message's text is read out, and a WebKitPageReply answers it at
 * most once, building the answer's string in the message's own script context.
 */
#include "webkitgtk/script_message.hpp"

#include "common/json_text.hpp"

namespace hub::shell {

std::string invoke_channel_expression() {
    return "window.webkit.messageHandlers[" + json::quote(kInvokeHandlerName) + "]";
}

std::string message_text(JSCValue* message) {
    if (!message || !jsc_value_is_string(message)) return {};
    GCharPtr text(jsc_value_to_string(message));
    return text ? std::string(text.get()) : std::string();
}

WebKitPageReply::WebKitPageReply(WebKitScriptMessageReply* reply, JSCValue* message)
    : reply_(webkit_script_message_reply_ref(reply)), context_(retain_object(jsc_value_get_context(message))) {}

WebKitPageReply::~WebKitPageReply() {
    if (reply_) webkit_script_message_reply_unref(reply_);
}

void WebKitPageReply::send(const std::string& envelope) {
    if (!reply_) return;
    auto value = adopt_object(jsc_value_new_string(context_.get(), envelope.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
    // Taking the reply out with std::exchange leaves reply_ null, so a second send does nothing
    // and the destructor does not unref it again.
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

}  // namespace hub::shell
