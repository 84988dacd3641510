#pragma once
// The call record the host hands to the dispatcher for every command of the page.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "contract/event_names.hpp"
#include "common/json_text.hpp"
#include "result/result.hpp"

namespace hub {

// The outcome of a call: the compact JSON text of the resolved or rejected value.
struct Answer {
    bool ok = false;
    std::string json_text;
};

// Answers one call exactly once. Move-only; may be moved to another thread and used there.
// A responder dropped without an answer rejects the call, so the page never waits forever.
class Responder {
public:
    using Sink = std::function<void(Answer)>;

    explicit Responder(Sink sink);
    Responder(Responder&& other) noexcept;
    Responder& operator=(Responder&& other) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void resolve(const json::Json& value);
    void resolve(const json::OrderedJson& value);
    // `text` must already be compact JSON.
    void resolve_json_text(std::string text);
    // Rejects with `message` as a JSON string.
    void reject(std::string_view message);

    bool answered() const { return !sink_; }

    // Gives the call up without any answer; whoever created it answers it instead.
    void abandon() { sink_ = nullptr; }

private:
    void send(Answer answer);
    Sink sink_;
};

// Events from the backend to the page, implemented by the host. Thread-safe.
class EventEmitter {
public:
    virtual ~EventEmitter() = default;
    // Delivers `payload_json` (compact JSON) to every listener of `event`.
    virtual Status emit(std::string_view event, std::string payload_json) = 0;
    // The same for a name that has been checked already, as an install run checks its own
    // once for all its lines; an emitter that checks names need not check it again.
    virtual Status emit_checked(const CheckedEventName& event, std::string payload_json) {
        return emit(event.view(), std::move(payload_json));
    }
};

// A payload the host could not or would not deliver as JSON.
struct RawBytes {
    std::vector<std::uint8_t> bytes;
};

using Payload = std::variant<json::Json, RawBytes>;

struct CommandCall {
    std::string name;
    Payload payload;
    Responder responder;
    // Where install_tool's progress events go: the host's, shared with it.
    std::shared_ptr<EventEmitter> events;
    // The host resolves permission entries per call as well; no application command reads
    // them, so they are not carried here.
};

}  // namespace hub
