#pragma once
// Events from the host, the backend and the page to the page's listeners.
//
// Emitting is thread-safe and cheap: the event joins one queue, which the main thread
// drains once per turn of its loop. Each window gets the events of its listeners in batches
// for the bridge's deliver; while a batch is on its way the next ones gather, so a fast
// producer makes bigger batches instead of a frozen page. A batch holds at most
// kBatchBytes of events (a single larger event goes alone), so that neither the page nor
// the main thread is ever handed more than that at once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/command_call.hpp"
#include "core/main_thread.hpp"

namespace hub::shell {

class EventHub final : public EventEmitter, public std::enable_shared_from_this<EventHub> {
public:
    static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

    // Hands one batch to the window's page and calls `done` (on the main thread) once the
    // page has been through it, whatever the outcome. The batch is JSON text: an array of
    // groups [callback id, event, listener id, [payloads...]], in the order of delivery.
    using BatchSender = std::function<void(std::string batch_json, std::function<void()> done)>;

    explicit EventHub(RunOnMainThread run_on_main_thread);

    // Any thread. Fails for an event name outside the allowed characters.
    Status emit(std::string_view event, std::string payload_json) override;
    Status emit_checked(const CheckedEventName& event, std::string payload_json) override;
    Status emit_to(std::string_view target_label, std::string_view event, std::string payload_json);

    // Any thread. Runs `then` on the main thread once every event emitted before this call
    // has reached the pages that listen to it, so an answer never overtakes its events.
    void after_delivered(std::function<void()> then);

    // Main thread only.
    void attach_window(std::string label, BatchSender sender);
    void detach_window(std::string_view label);
    // A new page in the window, or none: its listeners and undelivered events are gone, and
    // the batch on its way to the old page is not waited for.
    void reset_window(std::string_view label);
    Result<std::uint64_t> listen(std::string_view label, std::string_view event, std::uint64_t callback_id);
    Status unlisten(std::string_view label, std::string_view event, std::uint64_t listener_id);

private:
    // Released when every window it waits for has delivered what came before it.
    struct Barrier {
        std::size_t windows_waiting = 0;
        std::function<void()> then;
    };
    using BarrierPtr = std::shared_ptr<Barrier>;

    struct Queued {
        std::optional<std::string> target;
        std::string event;
        std::string payload_json;
        BarrierPtr barrier;  // set for a barrier, which carries no event
    };
    struct Listener {
        std::uint64_t id;
        std::string event;
        std::uint64_t callback_id;
    };
    struct Batch {
        std::string text;              // "[" and the groups of the batch, the last one still open
        std::uint64_t open_group = 0;  // the listener whose group `text` ends with
        std::vector<BarrierPtr> after;  // released once the batch has been delivered
    };
    struct Window {
        std::string label;
        BatchSender sender;
        std::vector<Listener> listeners;
        std::deque<Batch> pending;  // the batches to send, in order; the last one still grows
        bool in_flight = false;
        std::vector<BarrierPtr> after_in_flight;  // released when the running evaluation ends
        // Counts the window's pages: the end of an evaluation in a page that is gone is not
        // waited for (a web view that died never reports it) and is ignored when it comes.
        std::uint64_t page = 0;
    };

    Status enqueue(std::optional<std::string> target, std::string_view event, std::string payload_json);
    void push(Queued item);
    void schedule_flush();
    void add_to_batches(Queued& item);
    static void append_event(Window& window, const Listener& listener, const std::string& payload_json);
    static void release(std::vector<BarrierPtr>& barriers);
    void flush();
    void send_pending(Window& window);
    Window* find_window(std::string_view label);

    RunOnMainThread run_on_main_thread_;
    std::mutex queue_mutex_;
    std::vector<Queued> queue_;
    bool flush_scheduled_ = false;

    // Main thread only.
    std::vector<std::unique_ptr<Window>> windows_;
    std::uint64_t next_listener_id_ = 1;
};

}  // namespace hub::shell
