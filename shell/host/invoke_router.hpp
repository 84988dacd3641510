#pragma once
// Turns one invoke message of a page into a call of an application command or of a host
// operation, and carries the answer back as the reply to that message.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "host/gobject_ptr.hpp"
#include "host/host_app.hpp"
#include "host/operation_table.hpp"
#include "host/plugin.hpp"

namespace hub::shell {

struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

// The reply to one message, with the context its message came in: the answer's value is
// made there, so the host needs no script engine of its own. Used and released on the main
// thread only: the context may be the last reference to a script engine.
struct PendingReply {
    ScriptReplyPtr reply;  // null once answered
    GObjectPtr<JSCContext> context;

    // Returns the answer to the page as [ok, value] in JSON text; nothing once answered.
    void send(const Answer& answer);
};

// Runs `then` on the main thread once every event emitted before has reached the pages.
using AfterDelivered = std::function<void(std::function<void()> then)>;

// The responder of one message. An answer given on the main thread goes out at once; one
// from another thread waits for `after_delivered`, so a page that stops listening when the
// call returns misses none of the events sent before it.
Responder reply_responder(std::shared_ptr<PendingReply> slot, AfterDelivered after_delivered);

class InvokeRouter {
public:
    InvokeRouter(HostApp& app, const OperationTable& operations, CommandHandler handler, std::string token);

    // Main thread. `page_is_local`: the window shows a page of the local origin.
    void route(const std::string& window_label, bool page_is_local, JSCValue* message, ScriptReplyPtr reply);

private:
    HostApp& app_;
    const OperationTable& operations_;
    CommandHandler handler_;
    std::string token_;
};

}  // namespace hub::shell
