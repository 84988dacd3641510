/*
 * Calls dispatch_command as the host would and waits for its answer. Each call has its own
 * RecordingEmitter and AnswerBox, both held by shared_ptr, so a responder that runs on another
 * thread after the caller has returned still finds them. The responder keeps the first answer
 * together with the events emitted up to it, then wakes the caller, who waits on the box's
 * condition variable until the deadline.
 */
#include "support/call_harness.hpp"

#include <condition_variable>

#include "commands/dispatch.hpp"

namespace hub::test_support {

Status RecordingEmitter::emit(std::string_view event, std::string payload_json) {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), std::move(payload_json)});
    return {};
}

std::vector<RecordedEvent> RecordingEmitter::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

namespace {

struct AnswerBox {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Answer> answer;
    std::vector<RecordedEvent> events_at_answer;
    int count = 0;
};

CallOutcome dispatch_and_wait(const std::string& name, Payload payload, std::chrono::milliseconds wait) {
    auto box = std::make_shared<AnswerBox>();
    auto emitter = std::make_shared<RecordingEmitter>();
    // Later answers are only counted, so a test can see a command that answered twice.
    CommandCall call{name, std::move(payload), Responder([box, emitter](Answer a) {
                         std::lock_guard lock(box->mutex);
                         ++box->count;
                         if (!box->answer) {
                             box->answer = std::move(a);
                             box->events_at_answer = emitter->events();
                         }
                         box->ready.notify_all();
                     }),
                     emitter};
    CallOutcome outcome;
    outcome.handled = dispatch_command(std::move(call));
    std::unique_lock lock(box->mutex);
    // Unhandled calls skip the wait; the predicate also catches an answer that was given before
    // waiting began.
    if (outcome.handled) box->ready.wait_for(lock, wait, [&] { return box->answer.has_value(); });
    outcome.answer = box->answer;
    outcome.events = box->events_at_answer;
    outcome.answers = box->count;
    return outcome;
}

}  // namespace

CallOutcome call_command(const std::string& name, const json::Json& payload, std::chrono::milliseconds wait) {
    return dispatch_and_wait(name, payload, wait);
}

CallOutcome call_command_raw(const std::string& name, const std::string& raw, std::chrono::milliseconds wait) {
    return dispatch_and_wait(name, RawBytes{{raw.begin(), raw.end()}}, wait);
}

}  // namespace hub::test_support
