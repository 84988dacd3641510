#include "contract/command_call.hpp"

#include <utility>

namespace hub {

Responder::Responder(Sink sink) : sink_(std::move(sink)) {}

Responder::Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
    if (this != &other) {
        if (sink_) send({false, json::quote("the call was dropped without an answer")});
        sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
}

Responder::~Responder() {
    if (sink_) send({false, json::quote("the call was dropped without an answer")});
}

void Responder::resolve(const json::Json& value) { send({true, json::compact(value)}); }

void Responder::resolve(const json::OrderedJson& value) { send({true, json::compact(value)}); }

void Responder::resolve_json_text(std::string text) { send({true, std::move(text)}); }

void Responder::reject(std::string_view message) { send({false, json::quote(message)}); }

void Responder::send(Answer answer) {
    if (!sink_) return;  // answered already: a second answer is dropped
    auto sink = std::exchange(sink_, nullptr);
    sink(std::move(answer));
}

}  // namespace hub
