#pragma once
// The reply contract: every message from a page gets exactly one reply, and the answer of a
// call made off the main thread reaches the page only after the events sent before it.

#include <functional>
#include <memory>
#include <string>

#include "contract/command_call.hpp"

namespace hub::shell {

// The way back to the page for one message; each web engine gives its own. Answered at
// most once, used and destroyed on the main thread only: it may hold the last reference to
// a script engine.
class PageReply {
public:
    virtual ~PageReply() = default;

    // Sends the answer as [ok, value]; nothing once answered. Main thread only.
    void answer(const Answer& answer);

private:
    // `envelope` is [ok, value] as JSON text. Called at most once.
    virtual void send(const std::string& envelope) = 0;

    bool answered_ = false;
};

// Runs `then` on the main thread once every event emitted before has reached the pages.
using AfterDelivered = std::function<void(std::function<void()> then)>;

// The responder of one message. An answer given on the main thread goes out at once; one
// from another thread waits for `after_delivered`, so a page that stops listening when the
// call returns misses none of the events sent before it. Either way the responder lets go of
// the reply on the main thread.
Responder page_responder(std::shared_ptr<PageReply> reply, AfterDelivered after_delivered);

}  // namespace hub::shell
