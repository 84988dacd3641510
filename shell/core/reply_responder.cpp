#include "core/reply_responder.hpp"

#include "core/main_thread.hpp"

namespace hub::shell {

void ReplySlot::send(const Answer& answer) {
    if (!reply_) return;
    reply_->send(std::string(answer.ok ? "[true," : "[false,") + answer.json_text + "]");
    reply_.reset();
}

Responder reply_responder(std::shared_ptr<ReplySlot> slot, AfterDelivered after_delivered) {
    return Responder([slot, after_delivered](Answer answer) {
        if (on_main_thread()) return slot->send(answer);
        // The callback takes the only reference, so the reply is released on the main
        // thread even when it has run before this thread gets here again.
        auto pending = std::make_shared<ReplySlot>(slot->take());
        after_delivered([pending = std::move(pending), answer = std::move(answer)] { pending->send(answer); });
    });
}

}  // namespace hub::shell
