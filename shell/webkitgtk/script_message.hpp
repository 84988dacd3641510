#pragma once
// The page's invoke channel: a WebKit script message handler with a reply per message.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/page_reply.hpp"
#include "webkitgtk/gobject_ptr.hpp"

namespace hub::shell {

// The name the handler is registered under in each window's content manager.
inline constexpr std::string_view kInvokeHandlerName = "mirecastleInvoke";

// The channel as the bridge script reaches it.
std::string invoke_channel_expression();

// The text a message carries; empty for a message that is not a string.
std::string message_text(JSCValue* message);

// The reply to one message, with the script context its message came in: the answer's
// value is made there, so the host needs no script engine of its own.
class WebKitPageReply final : public PageReply {
public:
    WebKitPageReply(WebKitScriptMessageReply* reply, JSCValue* message);
    ~WebKitPageReply() override;
    WebKitPageReply(const WebKitPageReply&) = delete;
    WebKitPageReply& operator=(const WebKitPageReply&) = delete;

private:
    void send(const std::string& envelope) override;

    WebKitScriptMessageReply* reply_;  // null once sent
    GObjectPtr<JSCContext> context_;
};

}  // namespace hub::shell
