#pragma once
// Turns one invoke message of a page into a call of an application command or of a host
// operation, and carries the answer back as the reply to that message.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "host/host_app.hpp"
#include "host/operation_table.hpp"
#include "host/plugin.hpp"

namespace hub::shell {

struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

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
