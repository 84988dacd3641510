#pragma once
// Turns one invoke message of a page into a call of an application command or of a host
// operation, and carries the answer back as the reply to that message.

#include <memory>
#include <string>
#include <string_view>

#include "core/host_app.hpp"
#include "core/operation_table.hpp"
#include "core/plugin.hpp"
#include "core/page_reply.hpp"

namespace hub::shell {

class InvokeRouter {
public:
    InvokeRouter(HostApp& app, const OperationTable& operations, CommandHandler handler, std::string token);

    // Main thread. `message` is the text the page's bridge posted; `page_is_local`: the
    // window shows a page of the local origin.
    void route(const std::string& window_label, bool page_is_local, std::string_view message,
               std::unique_ptr<PageReply> reply);

private:
    HostApp& app_;
    const OperationTable& operations_;
    CommandHandler handler_;
    std::string token_;
};

}  // namespace hub::shell
