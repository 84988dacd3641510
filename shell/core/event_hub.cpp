/*
 * Queues events from any thread and delivers them on the main thread as batch scripts, one window
 * at a time. push appends under the mutex and schedules at most one pending flush. flush takes the
 * queue, turns each item into per-window Batch texts of listener groups, then starts sending on
 * every idle window. A window has at most one batch in flight, and its completion callback clears
 * in_flight, releases barriers and sends the next batch. A barrier from after_delivered counts the
 * windows it waits for and runs its callback when the last of them drains or is reset. Only the
 * queue and the flush flag sit under the mutex.
 */
#include "core/event_hub.hpp"

#include <algorithm>

#include "contract/event_names.hpp"
#include "common/json_text.hpp"

namespace hub::shell {

namespace {

Failure invalid_name(std::string_view event) {
    return fail("invalid event name " + json::quote(event) +
                ": only letters, digits and the characters - / : _ are allowed");
}

}  // namespace

EventHub::EventHub(RunOnMainThread run_on_main_thread) : run_on_main_thread_(std::move(run_on_main_thread)) {}

Status EventHub::emit(std::string_view event, std::string payload_json) {
    return enqueue(std::nullopt, event, std::move(payload_json));
}

Status EventHub::emit_to(std::string_view target_label, std::string_view event, std::string payload_json) {
    return enqueue(std::string(target_label), event, std::move(payload_json));
}

Status EventHub::emit_checked(const CheckedEventName& event, std::string payload_json) {
    // A checked name skips the validity test that enqueue makes.
    push({std::nullopt, std::string(event.view()), std::move(payload_json), nullptr});
    return {};
}

Status EventHub::enqueue(std::optional<std::string> target, std::string_view event, std::string payload_json) {
    if (!is_valid_event_name(event)) return invalid_name(event);
    push({std::move(target), std::string(event), std::move(payload_json), nullptr});
    return {};
}

void EventHub::after_delivered(std::function<void()> then) {
    push({std::nullopt, {}, {}, std::make_shared<Barrier>(Barrier{0, std::move(then)})});
}

void EventHub::push(Queued item) {
    bool schedule = false;
    {
        std::lock_guard lock(queue_mutex_);
        queue_.push_back(std::move(item));
        // exchange returns the old flag, so only the first push since the last flush schedules
        // one; later pushes ride along with it.
        schedule = !std::exchange(flush_scheduled_, true);
    }
    if (schedule) schedule_flush();
}

void EventHub::schedule_flush() {
    // The queued work holds the hub alive until it has run.
    run_on_main_thread_([hub = shared_from_this()] { hub->flush(); });
}

void EventHub::flush() {
    std::vector<Queued> batch;
    {
        std::lock_guard lock(queue_mutex_);
        // Swapping keeps the lock short, and items pushed while this batch is delivered wait for
        // the next flush.
        batch.swap(queue_);
        // The flag is cleared under the same lock, so any push after the swap schedules a new
        // flush.
        flush_scheduled_ = false;
    }
    for (auto& item : batch) add_to_batches(item);
    for (auto& window : windows_) {
        if (!window->in_flight) send_pending(*window);
    }
}

void EventHub::add_to_batches(Queued& item) {
    if (item.barrier) {
        for (auto& window : windows_) {
            // A barrier hangs on the last pending batch, or else on the batch in flight; a window
            // with neither does not count.
            if (!window->pending.empty()) {
                window->pending.back().after.push_back(item.barrier);
            } else if (window->in_flight) {
                window->after_in_flight.push_back(item.barrier);
            } else {
                continue;
            }
            ++item.barrier->windows_waiting;
        }
        // When no window is busy, then runs at once, inside flush.
        if (item.barrier->windows_waiting == 0) item.barrier->then();
        return;
    }
    for (auto& window : windows_) {
        // emit_to with a label that no window has reaches nobody and reports no error.
        if (item.target && *item.target != window->label) continue;
        for (const auto& listener : window->listeners) {
            if (listener.event != item.event) continue;
            // Each matching listener gets its own copy, so two listeners on one event in one
            // window both receive it.
            append_event(*window, listener, item.payload_json);
        }
    }
}

void EventHub::append_event(Window& window, const Listener& listener, const std::string& payload_json) {
    // The size test counts only the text so far plus the payload, leaving out the framing, so a
    // batch can slightly exceed kBatchBytes, and an oversized payload gets a batch to itself.
    if (window.pending.empty() || window.pending.back().text.size() + payload_json.size() > kBatchBytes) {
        window.pending.emplace_back();
    }
    Batch& batch = window.pending.back();
    std::string& out = batch.text;
    // Consecutive events for one listener share a group. Listener 5 with callback 3 and event "x"
    // gives [[3,"x",5,[p1 then ,p2, and send_pending closes it as [[3,"x",5,[p1,p2]]]. An
    // open_group of 0 marks a batch with no group yet.
    if (batch.open_group == listener.id) {
        out += ',';
    } else {
        // A new listener closes the previous payload list and group before opening its own.
        out += batch.open_group != 0 ? "]],[" : "[[";
        out += std::to_string(listener.callback_id);
        out += ',';
        out += json::quote(listener.event);
        out += ',';
        out += std::to_string(listener.id);
        out += ",[";
        batch.open_group = listener.id;
    }
    out += payload_json;
}

void EventHub::release(std::vector<BarrierPtr>& barriers) {
    // The list is emptied before any callback runs, so a then that calls back into the hub sees it
    // empty.
    auto released = std::exchange(barriers, {});
    for (auto& barrier : released) {
        // A barrier's then runs once, when the last window it waits for lets go.
        if (--barrier->windows_waiting == 0) barrier->then();
    }
}

void EventHub::send_pending(Window& window) {
    if (window.pending.empty()) return;
    Batch next = std::move(window.pending.front());
    window.pending.pop_front();
    // Barriers that waited on this batch now wait for its completion.
    window.after_in_flight.insert(window.after_in_flight.end(), next.after.begin(), next.after.end());
    std::string batch = std::move(next.text);
    batch += "]]]";
    window.in_flight = true;
    std::weak_ptr<EventHub> weak = weak_from_this();
    const std::string label = window.label;
    const std::uint64_t page = window.page;
    // The weak pointer ignores a completion that arrives after the hub is destroyed. The captured
    // page number ignores a completion for a page that was reset in the meantime.
    window.sender(std::move(batch), [weak, label, page] {
        auto hub = weak.lock();
        if (!hub) return;
        // A page number that no longer matches means reset_window has already released this
        // window's barriers and cleared in_flight.
        if (Window* w = hub->find_window(label); w && w->page == page) {
            w->in_flight = false;
            release(w->after_in_flight);
            hub->send_pending(*w);
        }
    });
}

void EventHub::attach_window(std::string label, BatchSender sender) {
    auto window = std::make_unique<Window>();
    window->label = std::move(label);
    window->sender = std::move(sender);
    windows_.push_back(std::move(window));
}

void EventHub::detach_window(std::string_view label) {
    reset_window(label);
    // Resetting first releases every barrier that waits on this window, then the window is
    // removed.
    std::erase_if(windows_, [&](const auto& w) { return w->label == label; });
}

void EventHub::reset_window(std::string_view label) {
    if (Window* window = find_window(label)) {
        // The page is gone: nothing it was to receive holds anyone back.
        window->listeners.clear();
        auto dropped = std::exchange(window->pending, {});
        for (auto& batch : dropped) release(batch.after);
        release(window->after_in_flight);
        // Bumping the page number makes the completion of the batch still in flight a no-op.
        ++window->page;
        // Cleared so the next flush can send to the new page without waiting for the old page's
        // completion.
        window->in_flight = false;
    }
}

Result<std::uint64_t> EventHub::listen(std::string_view label, std::string_view event, std::uint64_t callback_id) {
    if (!is_valid_event_name(event)) return invalid_name(event);
    Window* window = find_window(label);
    if (!window) return fail("no window labelled " + json::quote(label));
    // Ids count up across all windows and events, so each listener gets a distinct id.
    const std::uint64_t id = next_listener_id_++;
    window->listeners.push_back({id, std::string(event), callback_id});
    return id;
}

Status EventHub::unlisten(std::string_view label, std::string_view event, std::uint64_t listener_id) {
    if (!is_valid_event_name(event)) return invalid_name(event);
    if (Window* window = find_window(label)) {
        // Both the id and the event must match; an unknown window or id still reports success.
        std::erase_if(window->listeners, [&](const Listener& l) { return l.id == listener_id && l.event == event; });
    }
    return {};
}

EventHub::Window* EventHub::find_window(std::string_view label) {
    const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->label == label; });
    return it == windows_.end() ? nullptr : it->get();
}

}  // namespace hub::shell
