#include "core/page_reply.hpp"

#include <utility>

#include "core/main_thread.hpp"

namespace hub::shell {

void PageReply::answer(const Answer& answer) {
    if (std::exchange(answered_, true)) return;
    send(std::string(answer.ok ? "[true," : "[false,") + answer.json_text + "]");
}

Responder page_responder(std::shared_ptr<PageReply> reply, AfterDelivered after_delivered) {
    return Responder([reply = std::move(reply), after_delivered](Answer answer) mutable {
        // The reference moves out of the responder, which may end on another thread.
        auto taken = std::exchange(reply, nullptr);
        if (on_main_thread()) return taken->answer(answer);
        after_delivered([taken = std::move(taken), answer = std::move(answer)] { taken->answer(answer); });
    });
}

}  // namespace hub::shell
