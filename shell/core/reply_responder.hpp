#pragma once
// The reply contract: every message from a page gets exactly one reply, and the answer of a
// call made off the main thread reaches the page only after the events sent before it.

#include <functional>
#include <memory>
#include <string>

#include "contract/command_call.hpp"

namespace hub::shell {

// The way back to the page for one message, given by the web-engine backend. Used and
// destroyed on the main thread only: it may hold the last reference to a script engine.
class PageReply {
public:
    virtual ~PageReply() = default;
    // `envelope` is [ok, value] as JSON text. Called at most once.
    virtual void send(const std::string& envelope) = 0;
};

// The reply to one message until it has been answered.
class ReplySlot {
public:
    explicit ReplySlot(std::unique_ptr<PageReply> reply) : reply_(std::move(reply)) {}

    // Sends the answer; nothing once answered. Main thread only.
    void send(const Answer& answer);
    // Takes the reply out, for another thread to hand to the main thread.
    std::unique_ptr<PageReply> take() { return std::move(reply_); }

private:
    std::unique_ptr<PageReply> reply_;  // null once answered
};

// Runs `then` on the main thread once every event emitted before has reached the pages.
using AfterDelivered = std::function<void(std::function<void()> then)>;

// The responder of one message. An answer given on the main thread goes out at once; one
// from another thread waits for `after_delivered`, so a page that stops listening when the
// call returns misses none of the events sent before it. Either way the reply is released
// on the main thread.
Responder reply_responder(std::shared_ptr<ReplySlot> slot, AfterDelivered after_delivered);

}  // namespace hub::shell
