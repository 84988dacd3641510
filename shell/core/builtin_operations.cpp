#include "core/builtin_operations.hpp"

namespace hub::shell {

namespace {

Failure bad_argument(const HostCall& call, std::string_view key, std::string_view reason) {
    return fail("invalid args `" + std::string(key) + "` for command `" + call.name + "`: " + std::string(reason));
}

const json::Json* member(const HostCall& call, std::string_view key) {
    if (!call.args.is_object()) return nullptr;
    const auto it = call.args.find(key);
    return it == call.args.end() ? nullptr : &*it;
}

std::string payload_of(const HostCall& call) {
    const json::Json* payload = member(call, "payload");
    return payload ? json::compact(*payload) : "null";
}

void answer_status(HostCall& call, const Status& status) {
    if (status) return call.responder.resolve(json::Json(nullptr));
    call.responder.reject(status.error());
}

}  // namespace

Result<std::string> read_text_argument(const HostCall& call, std::string_view key) {
    const json::Json* value = member(call, key);
    if (!value) return bad_argument(call, key, "missing key");
    if (!value->is_string()) return bad_argument(call, key, "expected a string");
    return value->get<std::string>();
}

Result<std::uint64_t> read_id_argument(const HostCall& call, std::string_view key) {
    const json::Json* value = member(call, key);
    if (!value) return bad_argument(call, key, "missing key");
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > 0) return value->get<std::uint64_t>();
    return bad_argument(call, key, "expected a positive integer");
}

void add_event_operations(OperationTable& table, EventHub& events) {
    table.add("event:listen", [&events](HostCall& call) {
        auto event = read_text_argument(call, "event");
        if (!event) return call.responder.reject(event.error());
        auto handler = read_id_argument(call, "handler");
        if (!handler) return call.responder.reject(handler.error());
        auto id = events.listen(call.window_label, *event, *handler);
        if (!id) return call.responder.reject(id.error());
        call.responder.resolve(json::Json(*id));
    });
    table.add("event:unlisten", [&events](HostCall& call) {
        auto event = read_text_argument(call, "event");
        if (!event) return call.responder.reject(event.error());
        auto id = read_id_argument(call, "eventId");
        if (!id) return call.responder.reject(id.error());
        answer_status(call, events.unlisten(call.window_label, *event, *id));
    });
    table.add("event:emit", [&events](HostCall& call) {
        auto event = read_text_argument(call, "event");
        if (!event) return call.responder.reject(event.error());
        answer_status(call, events.emit(*event, payload_of(call)));
    });
    table.add("event:emit_to", [&events](HostCall& call) {
        auto target = read_text_argument(call, "target");
        if (!target) return call.responder.reject(target.error());
        auto event = read_text_argument(call, "event");
        if (!event) return call.responder.reject(event.error());
        answer_status(call, events.emit_to(*target, *event, payload_of(call)));
    });
}

void add_app_operations(OperationTable& table, const AppContext& context) {
    const auto constant = [&table](std::string name, std::string value) {
        table.add(std::move(name), [value = std::move(value)](HostCall& call) { call.responder.resolve(json::Json(value)); });
    };
    const SemVer& v = context.identity.version;
    constant("app:name", context.identity.product_name);
    constant("app:version", std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch));
    constant("app:identifier", context.config.identifier);
}

}  // namespace hub::shell
