#pragma once
// Test helper: calls the dispatcher as the host would and waits for the answer.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/command_call.hpp"

namespace hub::test_support {

struct RecordedEvent {
    std::string name;
    std::string payload_json;
};

// Collects every emitted event, in order, from any thread.
class RecordingEmitter final : public EventEmitter {
public:
    Status emit(std::string_view event, std::string payload_json) override;
    std::vector<RecordedEvent> events() const;

private:
    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;
};

struct CallOutcome {
    bool handled = false;               // what dispatch_command returned
    std::optional<Answer> answer;        // empty when unhandled or not answered in time
    std::vector<RecordedEvent> events;   // events emitted before the answer
    int answers = 0;                     // how many times the responder's sink ran
};

// Dispatches `name` with a JSON payload and waits up to `wait` for the answer.
CallOutcome call_command(const std::string& name, const json::Json& payload,
                         std::chrono::milliseconds wait = std::chrono::seconds(30));
// The same with a raw-bytes payload.
CallOutcome call_command_raw(const std::string& name, const std::string& raw,
                             std::chrono::milliseconds wait = std::chrono::seconds(30));

}  // namespace hub::test_support
